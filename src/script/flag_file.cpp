/*
 * Reads whole files into memory and words file error codes for messages. ReadWholeFile sorts its
 * failures into not found, not opened and not read, so a caller can choose its own message for
 * each. FileErrorText works apart from it, from an error code the caller supplies.
 */
#include "script/flag_file.h"

#include <new>

#include "frame/file.h"
#include "frame/text_util.h"
#include "platform/text_codec.h"

WholeFileRead ReadWholeFile(const std::string& enginePath, std::vector<uint8_t>* bytes) {
  bytes->clear();
  CFile file;
  if (!file.OpenRead(enginePath)) {
    // Fetched straight after the failed open, before another file call can replace it.
    const uint32_t error = platform::LastFileError();
    return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound ? WholeFileRead::kNotFound
                                                                                          : WholeFileRead::kNotOpened;
  }
  const uint32_t size = file.GetSize();
  // A nonzero high half means 4 GiB or more, which the 32-bit size and offset here cannot hold.
  if (size == 0xFFFFFFFFu || file.GetSizeHigh() != 0) return WholeFileRead::kNotRead;
  try {
    bytes->resize(size);
  } catch (const std::bad_alloc&) {
    return WholeFileRead::kNotRead;
  }
  // A read may stop short of what was asked; only a read that moves nothing ends the file early.
  uint32_t done = 0;
  // With size 10 and a first read that moves 6, the second asks for 4 at offset 6. An empty file
  // skips the loop and counts as read, with no bytes.
  while (done < size) {
    if (!file.Read(bytes->data() + done, size - done) || file.GetMoved() == 0) {
      bytes->clear();
      return WholeFileRead::kNotRead;
    }
    done += file.GetMoved();
  }
  return WholeFileRead::kRead;
}

std::string FileErrorText(uint32_t error) {
  // The wording Japanese Windows gives for the errors the file layer can report.
  switch (error) {
    case platform::kErrorFileNotFound:
      return platform::Sjis("指定されたファイルが見つかりません。");
    case platform::kErrorPathNotFound:
      return platform::Sjis("指定されたパスが見つかりません。");
    case platform::kErrorTooManyOpenFiles:
      return platform::Sjis("システムはファイルを開くことができません。");
    case platform::kErrorAccessDenied:
      return platform::Sjis("アクセスが拒否されました。");
    case platform::kErrorInvalidHandle:
      return platform::Sjis("ハンドルが無効です。");
    case platform::kErrorGenFailure:
      return platform::Sjis("システムに接続されたデバイスが機能していません。");
    case platform::kErrorSharingViolation:
      return platform::Sjis("プロセスはファイルにアクセスできません。別のプロセスが使用中です。");
    case platform::kErrorHandleEof:
      return platform::Sjis("ファイルの終わりに到達しました。");
    case platform::kErrorFileExists:
      return platform::Sjis("ファイルが存在します。");
    case platform::kErrorDiskFull:
      return platform::Sjis("ディスクに十分な空き領域がありません。");
    default:
      // An unlisted code keeps its number: 1234 gives the word for error, a space and 1234.
      return Format("%s %u", platform::Sjis("エラー").c_str(), error);
  }
}
