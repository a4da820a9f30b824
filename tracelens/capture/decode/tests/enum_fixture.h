// A small definition XML in the shape of the decode library's, with invented values.
#pragma once

// Feeds the enum parser tests one XML text in which each enum stands for a lookup case. RRC_E sits
// one group deeper than its neighbours, EMPTY_E has no members, TWICE is defined two times, and
// OUTSIDE lies beyond the enumlist element. ODD gathers value texts that are hard to read as
// numbers, plus two members sharing 7. Expected maps and result codes in the tests repeat these
// names and values, so the two must change together.
inline constexpr char kEnumFixtureXml[] = R"(<?xml version="1.0"?>
<xmlInfo>
  <enumlist>
    <enum name="QN_NBLOT_MODULE_E">
      <m name="RRC" value="18"/>
      <m name="NAS" value="3"/>
      <m name="EMPTY" value="4"/>
      <m name="NOPRIMS" value="5"/>
    </enum>
    <group>
      <enum name="RRC_E">
        <m name="RRC_CONN_REQ" value="52"/>
        <!-- a comment is not a member -->
        <m name="RRC_CONN_REL" value="1"/>
      </enum>
    </group>
    <enum name="NAS_E"><m name="NAS_ATTACH" value="7"/></enum>
    <enum name="EMPTY_E"/>
    <enum name="QN_SUBAPP_CNF"><m name="UE_VERSION_CNF" value="393225"/></enum>
    <enum name="QN_SUBSYS_CNF"><m name="CELL_MEAS" value="524289"/></enum>
    <enum name="QN_LOG_LEV">
      <m name="INFO_LOG" value="1"/><m name="DEBUG_LOG" value="2"/><m name="WARN_LOG" value="3"/>
    </enum>
    <enum name="QN_SRC_E">
      <m name="PCTOOL" value="9"/><m name="LAYER2" value="4"/><m name="ATCTRL_M3" value="6"/>
    </enum>
    <enum name="TWICE"><m name="A" value="1"/></enum>
    <enum name="TWICE"><m name="B" value="2"/></enum>
    <enum name="ODD">
      <m name="HEX" value="0x10"/>
      <m name="NOVALUE"/>
      <m name="SPACED" value=" 42abc"/>
      <m name="NEGATIVE" value="-3"/>
      <m name="FIRST" value="7"/>
      <m name="SECOND" value="7"/>
    </enum>
    <enum name="it's"><m name="QUOTED" value="1"/></enum>
  </enumlist>
  <enum name="OUTSIDE"><m name="X" value="1"/></enum>
</xmlInfo>
)";
