#!/usr/bin/env bash
# Encodes values of test_modules.asn in unaligned PER with Erlang's asn1 application (Debian
# package erlang-asn1), run as a black box, and writes outside_encodings.txt: one line per
# value, "<name> <pdu of the test table> <hex>". The values are those that
# per_outside_reference_test.cpp expects to read back. Needs erlang-asn1 only to regenerate.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/test_modules.asn" "$work/TestModules.asn"
cd "$work"
erl -noshell -eval '
ok = asn1ct:compile("TestModules", [uper, maps, noobj]),
{ok, _} = compile:file("TestModules", [binary_dir, {outdir, "."}, report]),
Values = [
  {mib_different, 0, '"'"'MibLike'"'"', #{sfnMsb => <<10:4>>, hyperSfnLsb => <<1:2>>,
     schedulingInfo => 5, valueTag => 19, abEnabled => true,
     operationMode => {different, #{ports => four, raster => c, spare => <<3:2>>}},
     spare => <<1025:11>>}},
  {mib_guardband, 0, '"'"'MibLike'"'"', #{sfnMsb => <<0:4>>, hyperSfnLsb => <<3:2>>,
     schedulingInfo => 15, valueTag => 0, abEnabled => false,
     operationMode => {guardband, #{raster => d, spare => <<5:3>>}},
     spare => <<2047:11>>}},
  {paging_static, 1, '"'"'PagingLike'"'"', #{recordList => [
       #{ueIdentity => {sTmsi, #{mmec => <<16#12:8>>, mTmsi => <<16#89ABCDEF:32>>}}},
       #{ueIdentity => {imsi, [0,0,1,0,1,0,1,2,3,4,5,6,7,8,9]}}],
     sim => true, nonCriticalExtension => #{}}},
  {paging_dynamic, 2, '"'"'PagingLike'"'"', #{recordList => [
       #{ueIdentity => {sTmsi, #{mmec => <<16#12:8>>, mTmsi => <<16#89ABCDEF:32>>}}},
       #{ueIdentity => {imsi, [0,0,1,0,1,0,1,2,3,4,5,6,7,8,9]}}],
     sim => true, nonCriticalExtension => #{}}},
  {ext_addition, 3, '"'"'ExtSeq'"'"', #{a => 3, c => e2, d => 200}},
  {ext_group_default, 3, '"'"'ExtSeq'"'"', #{a => 7, b => false, c => e5, e => true, f => 2}},
  {ext_none, 3, '"'"'ExtSeq'"'"', #{a => 0, c => e0}},
  {choice_root, 4, '"'"'ChoiceNine'"'"', {r4, c}},
  {choice_x0, 4, '"'"'ChoiceNine'"'"', {x0, 255}},
  {choice_x1, 4, '"'"'ChoiceNine'"'"', {x1, #{p => 5, q => true}}},
  {choice_x1_dynamic, 5, '"'"'ChoiceNine'"'"', {x1, #{p => 5, q => true}}},
  {choice_x2, 4, '"'"'ChoiceNine'"'"', {x2, <<1,2,3>>}},
  {empty_ext, 6, '"'"'EmptyExt'"'"', #{}},
  {open_probe, 7, '"'"'OpenProbe'"'"', #{wide => 4097, nothing => '"'"'NULL'"'"'}}
],
Lines = [begin
    {ok, Bytes} = '"'"'TestModules'"'"':encode(Type, Value),
    io_lib:format("~s ~b ~s~n", [Name, Pdu, binary:encode_hex(Bytes)])
  end || {Name, Pdu, Type, Value} <- Values],
ok = file:write_file("out.txt", Lines),
halt().' >/dev/null
{
  echo "# unaligned PER encodings by Erlang/OTP asn1 ($(dpkg-query -W -f='${Package} ${Version}' erlang-asn1)),"
  echo "# made by make_outside_encodings.sh from test_modules.asn; do not edit"
  cat out.txt
} > "$here/outside_encodings.txt"
echo "wrote $here/outside_encodings.txt"
