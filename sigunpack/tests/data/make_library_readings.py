#!/usr/bin/env python3
"""Reads the messages of library_encodings.txt with tshark's NB-IoT RRC and LPP dissectors, run
as a black box, and writes library_readings.txt: per message, every field that tshark shows, in
its order, as "<message> <field> <shown value>". Each message is wrapped into a one-packet
capture of link type USER0 (text2pcap), which a user_dlts table entry hands to the dissector of
its PDU. tshark has no entry for UE-Capability-NB-Ext-r14-IEs alone (PDU 8): it reads those
bytes inside the UE capability container of PDU 6. Needs tshark and text2pcap only to
regenerate."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
DISSECTORS = {
    0: "lte-rrc.bcch.bch.nb", 1: "lte-rrc.bcch.dl.sch.nb", 2: "lte-rrc.pcch.nb",
    3: "lte-rrc.dl.ccch.nb", 4: "lte-rrc.dl.dcch.nb", 5: "lte-rrc.ul.ccch.nb",
    6: "lte-rrc.ul.dcch.nb", 7: "lte-rrc.sc.mcch.nb", 9: "lpp", 10: "lpp",
}


def read_encodings(path):
    with open(path) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, pdu, hex_bytes = line.split()
                yield name, int(pdu), hex_bytes


def fields(message, hex_bytes, dissector, work):
    text = os.path.join(work, message + ".txt")
    capture = os.path.join(work, message + ".pcap")
    with open(text, "w") as f:
        f.write("0000 " + " ".join(hex_bytes[i:i + 2] for i in range(0, len(hex_bytes), 2)) + "\n")
    subprocess.run(["text2pcap", "-q", "-l", "147", text, capture], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    user_dlt = 'uat:user_dlts:"User 0 (DLT=147)","%s","0","","0",""' % dissector
    pdml = subprocess.run(["tshark", "-r", capture, "-o", user_dlt, "-T", "pdml"], check=True,
                          capture_output=True, text=True).stdout
    for field in ElementTree.fromstring(pdml).iter("field"):
        name, shown = field.get("name", ""), field.get("show", "")
        if name.startswith(("lte-rrc.", "lpp.")) and shown:
            yield name, shown


def main():
    version = subprocess.run(["tshark", "--version"], capture_output=True,
                             text=True).stdout.splitlines()[0]
    lines = ["# readings by %s of library_encodings.txt," % version,
             "# made by make_library_readings.py; do not edit"]
    with tempfile.TemporaryDirectory() as work:
        for message, pdu, hex_bytes in read_encodings(os.path.join(HERE,
                                                                   "library_encodings.txt")):
            if pdu not in DISSECTORS:
                continue
            for name, shown in fields(message, hex_bytes, DISSECTORS[pdu], work):
                lines.append("%s %s %s" % (message, name, shown))
    with open(os.path.join(HERE, "library_readings.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", os.path.join(HERE, "library_readings.txt"))


if __name__ == "__main__":
    sys.exit(main())
