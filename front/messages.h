#pragma once

namespace quillet {

// The texts the program shows. Those with "%s" take a file name.
inline constexpr char kAppCaption[] = "Quillet";
inline constexpr char kMsgEnterFileName[] = "请输入文件名";
inline constexpr char kMsgCannotReadFile[] = "不能打开文件[%s]读！";
inline constexpr char kMsgWriteSucceeded[] = "输出到文件[%s]成功！";
inline constexpr char kMsgWriteFailed[] = "输出到文件[%s]失败！";
inline constexpr char kMsgBadBase64[] = "原 Base64 编码错误!";
inline constexpr char kMsgBadQuotedPrintable[] = "原 QuotePrintable 编码错误!";
inline constexpr char kMsgTooLarge[] = "数据过大，无法转换!";
inline constexpr char kMsgWrongDrop[] = "你拖错东西了";

// Filter list of both file choosers: one label/pattern pair, then the final NUL
// that the literal's own terminator supplies.
inline constexpr char kAllFilesFilter[] = "所有文件(*.*)\0*.*\0";
inline constexpr char kDefaultExtension[] = "txt";

// Buffers for names read from the name boxes or dropped, and for messages.
inline constexpr int kFileNameCapacity = 300;
inline constexpr int kMessageCapacity = 500;
inline constexpr int kChosenPathCapacity = 260;

}  // namespace quillet
