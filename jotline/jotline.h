// Jotline: the application log shared by the suite's programs (libjotline.so).
//
// WriteJotline formats a line and queues it; one writer thread appends it, with the local date
// and time, as
//   "Log <YYYY-mm-dd HH:MM:SS>;<text>\r\n"
// to
//   <GetExeDir()>LogTmpData/<ProgramName()>/<YYYYMM>/Com<n>_<Y-MM-DD>.log
// where n = serverPort - 23323, serverPort read from section serverInfor of
// "qnDownLoadCfg.ini" in the program folder (default 23323, so a missing key, or a value that
// is no TCP port, gives Com0); a port below 23323 names itself instead:
// .../<YYYYMM>/Port<serverPort>_<Y-MM-DD>.log (LogFileTail). The
// ini, the program folder and the date are read again for every line, so a line after midnight
// goes to the new day's file and a changed serverPort counts from the next line.
//
// Callers never wait for the disk. Text is UTF-8 (bytes that are not are decoded as code page
// 936), its control characters escaped (EscapeControls: a line break inside the text cannot
// forge a line of its own) and cut to its first 1023 bytes, never inside a character. Lines from one thread keep
// their order. At a normal exit or unload the queue is written out (bounded wait); the writer
// is stopped cooperatively, never killed. Failures (a folder or file that cannot be made) lose
// the line silently: the calls always return 0.
//
// The folder helpers GetExeDir, ProgramName, IsDirectory and MakeDirPath are the platform's,
// declared in platform/program_folder.h and available through this header.
#pragma once

#include <string_view>

#include "platform/program_folder.h"

namespace qn {

// printf-style. Never pass outside text (device text, client names) as the format: use
// WriteJotlineText for it.
int WriteJotline(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Wide printf-style (vswprintf rules: "%ls" for a wide string argument), written as UTF-8.
int WriteJotline(const wchar_t* format, ...);

// Queues `text` as it stands: no format characters are interpreted.
int WriteJotlineText(std::string_view text);

}  // namespace qn
