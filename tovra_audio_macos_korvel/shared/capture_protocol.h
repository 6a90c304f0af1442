#pragma once
// The words of the capture protocol that the plug-in writes and the application reads,
// kept in one place so that the two sides cannot drift apart. Plain text: both sides
// compare them with what travels on the channels.

namespace tovra::capture {

// The error domain of a failed start, in the details of a START_FAILED error.
inline constexpr char kErrorDomainKorvel[] = "TovraAudioKorvel";

// The code of the error event that tells the application a recording ended by itself;
// its details map holds the reason under "reasonKorvel" and both paths.
inline constexpr char kStreamEndedCodeKorvel[] = "STREAM_ENDED";

// Why a recording ended by itself.
namespace end_reason {
inline constexpr char kServerClosed[] = "serverClosed";
inline constexpr char kDeviceRemoved[] = "deviceRemoved";
inline constexpr char kDeviceSuspended[] = "deviceSuspended";
inline constexpr char kDiskFull[] = "diskFull";
inline constexpr char kWriteFailed[] = "writeFailed";
}  // namespace end_reason

// Why a recording's file had to be saved again while it was recorded: its name stopped
// leading to it. The stop's reply says so under "outputRescueKorvel" or
// "systemOutputRescueKorvel": a map of "reasonKorvel" (one of these words),
// "savedKorvel" (true: saved again under the reply's path), "pathKorvel" (where it was
// created) and, when it could not be saved, "errorKorvel" (why).
namespace file_rescue {
// The folder holding it was removed (or replaced), and the file with it.
inline constexpr char kFolderRemoved[] = "folderRemoved";
// The file was deleted; its folder is still there.
inline constexpr char kFileRemoved[] = "fileRemoved";
// The file still exists, but not under its name: renamed, moved, replaced or hidden.
inline constexpr char kFileMoved[] = "fileMoved";
}  // namespace file_rescue

}  // namespace tovra::capture
