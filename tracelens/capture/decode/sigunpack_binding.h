// CSigunpackBinding: the viewer's binding to the signalling decoder library (libsigunpack.so),
// loaded at run time from where the suite's build or install put it beside the program.
//
// Invariants:
//   (1) One mutex serialises every call into the library, Load and Unload included: the
//       library keeps its results in static buffers and is not re-entrant.
//   (2) Text results are copied before the lock is released.
//   (3) While a slot is unbound (no library, or a library without that export) its wrapper
//       gives the empty result: "" for names, 0 for a decode (with *out untouched), nothing
//       for a free. The viewer runs without the library.
//   (4) The second family of slots (named ...Per after the viewer's kind-2 air messages) binds
//       the library's "...Ber" exports, its LCS operations.
//   (5) Init and Unint take no argument and are called through int(*)(); the library counts
//       them, so one binding's Unload does not stop another's.
//   (6) The library's GetRRCMsgTypeBer names an operation by its number alone: the second
//       family's message-type slot passes only the number on. FreeMem and FreeMemBer return
//       an int that has no meaning.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

namespace qn {

// <folder>/libsigunpack.so
std::filesystem::path SigunpackLibraryPath(const std::filesystem::path& folder);

// The decoder the suite builds, for the running program whatever $QN_HOME says: in the
// program's own lib/ (<program's folder>/../lib/, where an install puts the suite's libraries)
// when there is one, else beside the program (the build puts libraries beside the programs).
std::filesystem::path SuiteSigunpackPath();

class CSigunpackBinding {
 public:
  CSigunpackBinding() = default;
  ~CSigunpackBinding();  // unloads a library still loaded
  CSigunpackBinding(const CSigunpackBinding&) = delete;
  CSigunpackBinding& operator=(const CSigunpackBinding&) = delete;

  // The process-wide binding, created empty on first use.
  static CSigunpackBinding* GetInstance();
  static void ReleaseInstance();

  // 1 when the library was loaded now; 0 when one is already loaded or dlopen fails.
  int Load(const std::filesystem::path& library_path);
  // Calls Unint, closes the library and clears every slot; always 1.
  int Unload();
  bool IsLoaded() const;

  std::string GetRRCMsgType(unsigned short pdu, const unsigned char* data, int len);
  int MsgDecodeOnline(unsigned short pdu, const unsigned char* data, int len, void** out);
  std::string GetPDUStr(unsigned short pdu);
  std::string GetPDUDir(unsigned short pdu);
  std::string GetStructName(unsigned short pdu);
  void FreeMem(void* root);

  std::string GetRRCMsgTypePer(unsigned short pdu, const unsigned char* data, int len);
  int MsgDecodeOnlinePer(unsigned short pdu, const unsigned char* data, int len, void** out);
  std::string GetPDUStrPer(unsigned short pdu);
  std::string GetPDUDirPer(unsigned short pdu);
  std::string GetStructNamePer(unsigned short pdu);
  void FreeMemPer(void* root);

 private:
  using InitFn = int (*)();
  using MsgTypeFn = const char* (*)(unsigned short, const unsigned char*, int);
  using DecodeFn = int (*)(unsigned short, const unsigned char*, int, void**);
  using PduTextFn = const char* (*)(unsigned short);
  using FreeFn = int (*)(void*);

  // One family of six entry points.
  struct Family {
    MsgTypeFn get_msg_type = nullptr;        // plain family: from the message's bytes
    PduTextFn get_operation_name = nullptr;  // second family: from the number alone
    DecodeFn decode = nullptr;
    PduTextFn pdu_str = nullptr;
    PduTextFn pdu_dir = nullptr;
    PduTextFn struct_name = nullptr;
    FreeFn free_mem = nullptr;
  };

  void BindFamily(Family& family, const char* suffix);
  void UnloadLocked();
  std::string MsgType(const Family& family, unsigned short pdu, const unsigned char* data, int len);
  int Decode(const Family& family, unsigned short pdu, const unsigned char* data, int len,
             void** out);
  std::string PduText(PduTextFn Family::*slot, const Family& family, unsigned short pdu);
  void Free(const Family& family, void* root);

  mutable std::mutex mutex_;  // guards every member and every call into the library
  void* handle_ = nullptr;
  InitFn init_ = nullptr;
  InitFn unint_ = nullptr;
  Family plain_;
  Family second_;
};

}  // namespace qn
