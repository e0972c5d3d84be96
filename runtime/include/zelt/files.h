// File loading and preferences. Every data file is read whole into memory by XPK_UnPackFile,
// which unpacks XPK-packed files ("XPKF") and returns any other file as it is; FileHook offers
// the same loader to the scene reader for the files a scene names. LoadZELTPrefs reads the
// programs' settings from ".preferences". The byte and string routines at the end are the small
// helpers the engine and the programs share.
//
// Failures print one line to standard output (two for a file that cannot be opened) and return
// null or 0; nothing stays allocated or open. The loader state is process-wide, not re-entrant.
#pragma once

#include "zelt/base.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Preferences: ".preferences" in the current directory, seven 32-bit big-endian words.

struct ZELTPrefs {
    uint32_t DisplayID;      // display mode identifier
    uint32_t AudioModeID;    // audio mode identifier for the music player
    uint32_t AudioFrequency; // mixing frequency in Hz
    uint32_t NoMusicFlag;    // non-zero: play without music
    uint32_t Reserved;       // read, not used
    uint32_t DirectCGX;      // read, not acted on
    uint32_t FPSFlag;        // non-zero: draw the frame-rate bar
};
constexpr uint32_t ZELT_PREFS_FILESIZE = 28; // bytes read; a longer file is accepted

// Reads the first 28 bytes of ".preferences" into *prefs. Returns 1, or 0 when the file is
// missing or shorter (or prefs is null); *prefs is then left as it was. Prints nothing.
int32_t LoadZELTPrefs(ZELTPrefs* prefs);
// As LoadZELTPrefs, from the file `path` (null: ".preferences").
int32_t LoadZELTPrefsFile(const char* path, ZELTPrefs* prefs);

// The same codec for any file, for the preferences tool: LoadZELTPrefsFile reads `path` as
// LoadZELTPrefs reads ".preferences"; SaveZELTPrefsFile writes the 28 bytes (1, or 0 when the
// file cannot be written). Encode and decode convert between the record and the file image
// (ZELT_PREFS_FILESIZE bytes, the words in record order).
int32_t LoadZELTPrefsFile(const char* path, ZELTPrefs* prefs);
int32_t SaveZELTPrefsFile(const char* path, const ZELTPrefs* prefs);
void EncodeZELTPrefs(const ZELTPrefs* prefs, uint8_t* image);
void DecodeZELTPrefs(const uint8_t* image, ZELTPrefs* prefs);

// ---------------------------------------------------------------------------------------------
// File loading.

// Set by XPK_Init, cleared by XPK_Close; loading does not depend on it.
extern const void* XpkBase;
// Loads through LoadFileHook once XPK_Init has run; hand its address to the scene reader. Its
// h_Data, when set, is the name of the file being read (the scene), for a refusal's line.
extern ZELT_Hook FileHook;
// Plain length in bytes of the file the last XPK_UnPackFile loaded; 0 after a failed load.
extern uint32_t FileSize;
// Text of the last loading fault (also printed), 0-terminated; room for a long path.
extern char ErrorBuffer[256];
// The last loading fault in one line that starts with the file's name ("Data/X.zelt cannot be
// opened: No such file or directory"); empty after a load that worked.
extern char ZELT_LoadFault[320];
// Where the "Go to: " line after "Can't open" sends the user for the data files.
extern const char* DataLocation;
// Replaces the text of the "Go to: " line (copied); null restores the built-in one.
void ZELT_SetDataLocation(const char* text);
// Folder that relative file names are looked up in (copied); null or "" is the current one.
// Messages name the file as it was asked for.
void ZELT_SetDataFolder(const char* folder);
// Non-zero: loading faults are not printed, only kept in ErrorBuffer and ZELT_LoadFault.
extern int32_t XPK_Quiet;

// Opens the decompression service and installs LoadFileHook in FileHook. Returns 1 (0 and the
// line "xpkmaster.library V2 or newer required !" if the service were missing).
int32_t XPK_Init();
// Closes the decompression service; safe to call more than once.
void XPK_Close();

// Loads the whole file `name` and returns its plain contents (unpacked when the file is
// XPK-packed), with FileSize set to their length. The buffer is FileSize + 512 bytes, the spare
// bytes zero, and belongs to the caller: release it with ZELT_FreeVec. Returns null on failure
// after printing why: "Can't open <name>" and "Go to: <DataLocation>", the unpacker's error
// text, or "oops no mem" (nothing with XPK_Quiet set). A null name is treated as "". A relative
// name is looked up in the data folder (ZELT_SetDataFolder).
[[nodiscard]] void* XPK_UnPackFile(const char* name);

// The folder of a show that holds its data files; names in data files start with it.
constexpr char ZELT_DATA_FOLDER[] = "Data";

// Loads a file that a data file names (the maps of a scene or a light effect). Such names come
// from outside, so they are taken relative to the show folder `show` (null: the current
// directory) and must lead into its data folder: relative, starting with "Data/", no ".."
// component, and no symbolic link on the way leading out of the real data folder (the data
// folder itself may be a link). A name that does not is refused: nothing is opened, null is
// returned and ZELT_LoadFault says "<name> is refused: <why>"; with a source (the file that
// names it) and without XPK_Quiet it also prints "Refused <name> named by <source>: <why>".
// Otherwise this is XPK_UnPackFile on the name within the show folder (or the data folder of
// ZELT_SetDataFolder when show is null).
[[nodiscard]] void* XPK_UnPackDataFile(const char* show, const char* name, const char* source);
// Why XPK_UnPackDataFile would refuse the name ("an absolute path", "a path through ..",
// "outside the data folder", "a link out of the data folder"), or null when it would try to
// load it. Prints nothing.
const char* XPK_DataNameRefusal(const char* show, const char* name);

// Prints "oops no mem" when an engine allocation has failed since the line was last printed
// (by the loader or by this call): a failure that ran out of memory says so once. Returns
// whether it printed.
bool XPK_ReportNoMemory();

// File hook entry: object is the file name (const char*) read from a data file; message is null
// or a uint32_t* that receives the plain length (0 on failure). Returns the address of what
// XPK_UnPackDataFile returns for the name (0 on failure), with the hook's h_Data (when a hook is
// given) as the source that names it.
[[nodiscard]] uintptr_t LoadFileHook(ZELT_Hook* hook, void* object, void* message);

// ---------------------------------------------------------------------------------------------
// Byte and string routines. Null pointers are treated as empty strings or make the call do
// nothing.

// Writes the low 8 bits of value into count bytes; a count of 0 or less does nothing.
void memset_(void* dest, int32_t value, int32_t count);
// Copies count bytes forward one at a time (an overlapping destination above the source
// repeats the leading bytes); a count of 0 or less does nothing.
void memcpy_(void* dest, const void* src, int32_t count);
// Number of bytes before the terminating 0.
int32_t strlen_(const char* s);
// Copies src up to and including its terminating 0.
void strcpy_(char* dest, const char* src);
// 0 when the two strings are equal, 1 when they differ (no ordering).
int32_t strcmp_(const char* a, const char* b);
