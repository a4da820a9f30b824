/* Flashcore: the outside download library that writes firmware images to the modem over a COM
 * port and merges, splits and diffs multi-image files. The suite does not ship it; the
 * front-ends bind it at run time from "libflashcore.so" in the program folder (see
 * flashcore_library.h). These are the library's exports as the front-ends call them.
 *
 * - Every operation and callback uses the C calling convention; every callback returns 0.
 * - Texts are 8-bit strings (UTF-8 here).
 * - A handle is an int from InitDown; 0 means none.
 * - Image kind: 1 = r14 multiple-image file (.mimgx), 2 = r13 multiple-image file (.mimg).
 * - The download callbacks come from the library's own thread.
 */
#ifndef QN_PLATFORM_FLASHCORE_FLASHCORE_H
#define QN_PLATFORM_FLASHCORE_FLASHCORE_H

#ifdef __cplusplus
extern "C" {
#endif

/* type 0 sets the total range, 1 the range of the current part, 2 the position in the current
 * part, 3 the total position. */
typedef int (*FlashProgressCallback)(int type, int value, int handle);
/* One line of text. */
typedef int (*FlashLogCallback)(const char* text, int handle);
/* 4 = running, 7 = no change of state; any other code ends the download, 0 and 5 successfully. */
typedef int (*FlashStatusCallback)(int code, int handle);
/* One line of a merge. */
typedef int (*FlashMergeLogCallback)(const char* text);

/* Returns the handle; *error is 0 on success. `mode` is always 2. */
int InitDown(const char* config_path, int mode, int* error, int kind);
int SetCallBack(FlashProgressCallback progress, FlashLogCallback log, FlashStatusCallback status,
                int handle);
/* 0 when the download started (it then ends with a status callback), else a status code.
 * `flags` is always 0. */
int StartDown(const char* image_path, int port, int flags, int handle);
int StopDown(int handle);
int ReleaseDown(int handle);
int SetMergeCallBack(FlashMergeLogCallback merge_log);
/* 0 on success, else a merge result 1 to 9. `code` may be null. */
int MergeFile(const char* folder, const char* output, const char* code, int kind);
/* 0 on success, else a split result 1 to 8. `code` may be null. */
int SplitFile(const char* image, const char* folder, const char* code, int kind);
/* 0 on success, else an error code. */
int DiffFile(const char* old_image, const char* new_image, const char* diff_file, int kind);

#ifdef __cplusplus
}
#endif

#endif /* QN_PLATFORM_FLASHCORE_FLASHCORE_H */
