// Capture: writes what the off-screen capture presentation shows, frame by frame, as a video
// file with its sound. Two formats: the exact one, FFV1 video (every pixel as presented, the
// display shape carried as the pixel aspect) with FLAC sound in Matroska; and the one to share,
// H.264 with AAC in MP4, scaled to square pixels of the display shape. Each frame lasts exactly
// one video frame (the last one too), and the sound of each frame is what the caller hands in
// with it, so picture and sound cannot drift apart.
//
// The encoders are built when FFmpeg's libraries are installed; without them every call fails
// with a line saying so.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t PLAT_CAPTURE_EXACT = 1; // FFV1 + FLAC in Matroska, ".mkv"
constexpr uint32_t PLAT_CAPTURE_SHARE = 2; // H.264 + AAC in MP4, ".mp4"

struct PlatCaptureSpec {
    uint32_t Format;          // PLAT_CAPTURE_EXACT or _SHARE
    int32_t Width, Height;    // size of the images, in pixels
    int32_t AspectW, AspectH; // shape of a whole image on the display (4:3, or Width:Height)
    uint32_t FrameRate;       // video frames per second
    uint32_t AudioRate;       // Hz of the sound, interleaved stereo 16-bit
};

struct PlatCapture;

// File name extension of a format, with its dot; "" for an unknown one.
const char* PlatCapture_Extension(uint32_t format);

// Size of the video frames written for a spec: the image size for the exact format; for the
// one to share, an even size of square pixels in the display shape, at least about 720 rows
// high for small images.
void PlatCapture_FrameSize(const PlatCaptureSpec* spec, int32_t* width, int32_t* height);

// Starts the file for `path`. It is written as "<name>.partial<.ext>" beside it and renamed to
// `path` (replacing a file of that name) only by a PlatCapture_Close that finishes it, so a
// file under the final name is always complete, and the partial one plays up to where it
// stopped. Null after printing one line when the capture settings are unusable or the file or an encoder
// cannot be made. Finish with PlatCapture_Close.
[[nodiscard]] PlatCapture* PlatCapture_Open(const char* path, const PlatCaptureSpec* spec);

// Appends one video frame: the image (width x height pens with a 256-colour palette of
// 0x00RRGGBB entries, shown at aspectW:aspectH) and the sound that plays during it
// (soundFrames stereo frames; null for silence). An image of another size or shape than the
// spec's is scaled to fit, centred on black. False after printing one line ("Capture failed:
// ...") when writing fails; the capture then takes no more frames.
bool PlatCapture_AddFrame(PlatCapture* capture, const uint8_t* pens, int32_t width, int32_t height,
                          int32_t aspectW, int32_t aspectH, const uint32_t* palette,
                          const int16_t* sound, uint32_t soundFrames);

// Frames appended so far.
uint64_t PlatCapture_FrameCount(const PlatCapture* capture);

// Writes what is still buffered, finishes the file, renames it to its path and releases the
// capture. True when the file is complete. Otherwise, after a line saying why: the partial
// file stays (and a line names it) when it holds a frame, and goes when it holds none. Null is
// accepted (answers false).
bool PlatCapture_Close(PlatCapture* capture);

// ---------------------------------------------------------------------------------------------
// The capture of a whole show, for the presentations that write one (record, share): started
// and finished by the display layer as it opens and closes such a presentation. The file, named
// after the program with the format's extension, goes to the current directory (replacing one
// of that name). The show runs on the virtual clock; each presented image goes into the file
// with the sound its frame rendered: the capture asks the music player's lock-step for the
// frames' sound at PLAT_CAPTURE_AUDIO_RATE and takes each frame's samples
// (PlatAudio_TakeFrameSound); frames that render none get silence of their length.

constexpr uint32_t PLAT_CAPTURE_AUDIO_RATE = 48000;

// The format a show in mode `modeID` is written in: PLAT_CAPTURE_EXACT for the record
// presentation, PLAT_CAPTURE_SHARE for share, 0 for every other mode (unknown ones included).
uint32_t PlatCapture_ShowFormat(uint32_t modeID);
// Starts the capture of a show in mode `modeID` (its presentation's format; its size, shape and
// frame rate), to be called after PlatVideo_Init and before the music starts. False for a mode
// that writes no file, and after printing one line when the capture cannot start. A capture
// that cannot start, or later fails to write a frame, requests a quit (PlatRequestQuit) so that
// the show ends through its clean-up. A capture already running is finished first.
bool PlatCapture_BeginShow(uint32_t modeID);
// Finishes the file and prints one line naming it; call before PlatVideo_Shutdown. Does nothing
// when no capture runs.
void PlatCapture_EndShow();
// True once the capture of this show could not start or did not write the whole file; the
// program's clean-up turns it into its exit status.
bool PlatCapture_ShowFailed();
// The file name a capture of this program gets for a format: the one set with
// PlatCapture_SetShowFile, else the program's name with the format's extension.
void PlatCapture_ShowFileName(uint32_t format, char* buf, size_t size);
// The file the next capture of a show goes to (copied); null or "" goes back to the name made
// from the program's name.
void PlatCapture_SetShowFile(const char* path);
