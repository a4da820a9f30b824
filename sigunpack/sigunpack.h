// libsigunpack.so: the signalling decoder's exported interface, bound by name at run time.
// The plain family serves the PER PDUs 0 to 10, the "Ber" family the LCS operations 0 to 6.
// No entry point throws; failures are results: -1 from a decode, the empty text from a name,
// 0 from Init and Unint.
#pragma once

#define SIGUNPACK_EXPORT extern "C" __attribute__((visibility("default")))

// Opens the library for work; counted, so every Init needs its own Unint. 1 opened.
SIGUNPACK_EXPORT int Init() noexcept;
// 1 closed one opening, 0 when the library was not open.
SIGUNPACK_EXPORT int Unint() noexcept;

// The message's name from its first bits; "" while the library is not open.
SIGUNPACK_EXPORT const char* GetRRCMsgType(unsigned short pdu, const unsigned char* data,
                                           int length) noexcept;
// "Unknown PDU <n>\n" (in a buffer of the calling thread) for a number without a text.
SIGUNPACK_EXPORT const char* GetPDUStr(unsigned short pdu) noexcept;
SIGUNPACK_EXPORT const char* GetPDUDir(unsigned short pdu) noexcept;
SIGUNPACK_EXPORT const char* GetStructName(unsigned short pdu) noexcept;
// Decodes into a new structure: its size on success, with *root set (release it with FreeMem);
// -1 on failure. An unknown PDU or a bad argument leaves *root alone; a failed decode sets it to
// null with nothing left allocated.
SIGUNPACK_EXPORT int MsgDecodeOnline(unsigned short pdu, const unsigned char* data, int length,
                                     void** root) noexcept;
// Releases a decode result; null releases nothing. The result has no meaning.
SIGUNPACK_EXPORT int FreeMem(void* root) noexcept;

SIGUNPACK_EXPORT const char* GetRRCMsgTypeBer(unsigned short operation) noexcept;
SIGUNPACK_EXPORT const char* GetPDUStrBer(unsigned short operation) noexcept;
SIGUNPACK_EXPORT const char* GetPDUDirBer(unsigned short operation) noexcept;
SIGUNPACK_EXPORT const char* GetStructNameBer(unsigned short operation) noexcept;
SIGUNPACK_EXPORT int MsgDecodeOnlineBer(unsigned short operation, const unsigned char* data,
                                        int length, void** root) noexcept;
SIGUNPACK_EXPORT int FreeMemBer(void* root) noexcept;
