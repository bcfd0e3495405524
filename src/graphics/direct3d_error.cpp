/*
 * Builds the text shown for a failed drawing call from two constant tables and one lookup
 * function. The first table pairs codes with messages and, for standard codes, their symbolic
 * names; the second supplies names for codes that have no message. A code found in neither still
 * yields a full text, so callers need not check whether it is known. The exception types in the
 * header store this text when they are constructed, and CDirect3DApp::GetFailureText returns it
 * directly.
 */
#include "graphics/direct3d_error.h"

#include "platform/text_codec.h"

namespace {

// Which pointer may be null depends on the table. Rows of kCodes need a message, because it
// replaces the fallback and goes straight into the conversion; their name is null for the engine's
// own 0x820000xx codes. Rows of kNamesOnly have a name and no message.
struct CodeText {
  uint32_t code;
  const char* name;     // the standard symbolic name; null: not a standard code
  const char* message;  // UTF-8
};

// Codes the drawing code can meet, with their standard names and the engine's messages.
constexpr CodeText kCodes[] = {
    {0x88760353, "DXFILEERR_BADVALUE", "パラメータが無効である。"},
    {0x82000001, nullptr, "Direct3Dの初期化に失敗しました。\n最新版のDirectXをインストールして下さい。"},
    {0x80004005, "E_FAIL", "Direct3D サブシステム内で原因不明のエラーが発生しました。"},
    {0x8007000E, "E_OUTOFMEMORY", "メモリが足りません。"},
    {0x80070057, "E_INVALIDARG", "無効なパラメータが戻ってくる関数に渡された。"},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY", "ビデオメモリが足りません。"},
    {0x82000003, nullptr,
     "Direct3D対応のデバイスが発見できませんでした。\nご使用しているグラフィックカードをご確認下さい。"},
    {0x82000004, nullptr,
     "このアプリケーションは、現在のディスプレイ設定では\n動作しません。画面の色設定を\n32bitに変更して下さい。"},
    {0x82000005, nullptr,
     "ハードウェアアクセラレーター対応Direct3Dデバイスが\n発見されませんでした。\nご使用しているグラフィックカードをご"
     "確認下さい。"},
    {0x82000006, nullptr,
     "このDirect3Dハードウェアアクセラレーター機能では\nこのアプリケーションが要求する機能が使用できません。"},
    {0x82000007, nullptr, "このDirect3Dハードウェアアクセラレーター機能だと\nｳｨﾝﾄﾞｳﾓｰﾄﾞで表示できません。"},
    {0x82000008, nullptr, "このDirect3Dハードウェアアクセラレーター機能だと\n現在の画面設定上では使用できません。"},
    {0x82000009, nullptr,
     "このDirect3Dハードウェアアクセラレーター機能だと\n現在の画面設定上では、このアプリケーションが要求する\n機能を使"
     "用する事ができません。"},
    {0x8200000A, nullptr, "オブジェクトのクリーンアップに失敗しました。"},
    {0x8200000B, nullptr, "要求されたメディアのロードができません。"},
    {0x8200000C, nullptr, "Direct3Dデバイスの再セットに失敗しました。画面の切り替えが出来ません。"},
    {0x8200000D, nullptr, "Direct3Dデバイスの再セットに失敗しました。画面の切り替えが出来ません。"},
    {0x8200000E, nullptr, "REFデバイスが存在しません。Direct3Dが使用出来ません。"},
    {0x88760356, "DXFILEERR_BADALLOC", "メモリの割り当てに失敗した。"},
    {0x88760359, "DXFILEERR_FILENOTFOUND", "ファイルが見つからない。"},
    {0x8876035A, "DXFILEERR_RESOURCENOTFOUND", "リソースが見つからない。"},
    {0x8876035B, "DXFILEERR_URLNOTFOUND", "URL が見つからない。"},
    {0x8876035C, "DXFILEERR_BADRESOURCE", "リソースが無効である。"},
    {0x8876035D, "DXFILEERR_BADFILETYPE", "ファイルが MicrosoftR DirectXR (.x) ファイルではない。"},
    {0x8876035E, "DXFILEERR_BADFILEVERSION", "ファイルのバージョンが無効である。"},
    {0x8876035F, "DXFILEERR_BADFILEFLOATSIZE", "浮動小数点のサイズが無効である。"},
    {0x88760385, "D3DXFERR_BADVALUE",
     "A variable is outside its expected range; typically returned when an object pointer is invalid."},
    {0x88760390, "D3DXFERR_PARSEERROR", "Data stream could not be parsed."},
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT", "テクスチャ サーフェスの\nピクセル フォーマットが有効でない。"},
    {0x88760819, "D3DERR_UNSUPPORTEDCOLOROPERATION",
     "カラー値に対して指定されている\nテクスチャ ブレンディング処理を\nデバイスがサポートしていない。"},
    {0x8876081A, "D3DERR_UNSUPPORTEDCOLORARG",
     "カラー値に対して指定されている\nテクスチャ ブレンディング引数を\nデバイスがサポートしていない。"},
    {0x8876081B, "D3DERR_UNSUPPORTEDALPHAOPERATION",
     "アルファ チャネルに対して指定されている\nテクスチャ ブレンディング処理を\nデバイスがサポートしていない。"},
    {0x8876081C, "D3DERR_UNSUPPORTEDALPHAARG",
     "アルファ チャネルに対して指定されている\nテクスチャ ブレンディング引数を\nデバイスがサポートしていない。"},
    {0x8876081D, "D3DERR_TOOMANYOPERATIONS",
     "デバイスがサポートしている以上の\nテクスチャ フィルタリング処理を\nアプリケーションが要求しています。"},
    {0x8876081E, "D3DERR_CONFLICTINGTEXTUREFILTER", "現在のテクスチャ フィルタは一緒に使用できません。"},
    {0x8876081F, "D3DERR_UNSUPPORTEDFACTORVALUE", "デバイスが指定されたテクスチャ係数値を\nサポートしていない。"},
    {0x88760821, "D3DERR_CONFLICTINGRENDERSTATE", "現在設定されているレンダリング ステートは一緒に使用できません。"},
    {0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "デバイスが指定された\nテクスチャ フィルタをサポートしていない。"},
    {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE",
     "現在のテクスチャは同時に使用できない。\n一般にマルチテクスチャ デバイスにおいて"
     "同時に有効にされたパレット化テクスチャで同じパレットを\n共有する必要がある場合に発生する。"},
    {0x88760827, "D3DERR_DRIVERINTERNALERROR", "内部ドライバ エラー。現在使用しているドライバは最新か確認して下さい。"},
    {0x88760866, "D3DERR_NOTFOUND", "要求された項目が見つからなかった。"},
    {0x88760867, "D3DERR_MOREDATA", "指定されたバッファ サイズに保持できる以上の\nデータが存在します。"},
    {0x88760868, "D3DERR_DEVICELOST",
     "デバイスが失われていて、現時点では復元\nできないため、レンダリングは不可能です。"},
    {0x88760869, "D3DERR_DEVICENOTRESET", "デバイスはリセットできません。画面の切り替えに失敗しました。"},
    {0x8876086A, "D3DERR_NOTAVAILABLE", "このデバイスは、照会されたテクニックをサポートしていません。"},
    {0x8876086B, "D3DERR_INVALIDDEVICE", "要求されたデバイスの種類が有効ではありません。"},
    {0x8876086C, "D3DERR_INVALIDCALL",
     "メソッドの呼び出しが無効である。\nたとえば、メソッドのパラメータに無効な値が\n設定されている場合など。"},
    {0x8876086D, "D3DERR_DRIVERINVALIDCALL", "D3DERR_DRIVERINVALIDCALL"},
    {0x88760B54, "D3DXERR_CANNOTMODIFYINDEXBUFFER", "インデックス バッファを変更できない。"},
    {0x88760B55, "D3DXERR_INVALIDMESH", "メッシュが無効である。"},
    {0x88760B56, "D3DXERR_CANNOTATTRSORT",
     "最適化テクニックとして属性のソート (D3DXMESHOPT_ATTRSORT) はサポートされていない。"},
    {0x88760B57, "D3DXERR_SKINNINGNOTSUPPORTED", "スキニングはサポートされていない。"},
    {0x88760B58, "D3DXERR_TOOMANYINFLUENCES", "指定された影響が多すぎます。"},
    {0x88760B59, "D3DXERR_INVALIDDATA", "データが無効である。"},
};

// Standard codes that have no message of their own: their names still head the text.
constexpr CodeText kNamesOnly[] = {
    {0x00000000, "S_OK", nullptr},
    {0x8876021C, "D3DERR_WASSTILLDRAWING", nullptr},
    {0x88760B5A, "D3DXERR_LOADEDMESHASNODATA", nullptr},
    {0x88760B5B, "D3DXERR_DUPLICATENAMEDFRAGMENT", nullptr},
    {0x88760B5C, "D3DXERR_CANNOTREMOVELASTITEM", nullptr},
    {0x80004001, "E_NOTIMPL", nullptr},
    {0x80004002, "E_NOINTERFACE", nullptr},
    {0x80004003, "E_POINTER", nullptr},
};

// Stands in for the message of a code that kCodes lacks, including those in kNamesOnly: 0x80004001
// gives "E_NOTIMPL" followed by this sentence. S_OK gets it too, so the text makes sense only for
// a code that reports a failure.
constexpr const char* kOtherMessage = "Direct3Dシステムにおいて、何らかのエラーが発生しました。";

}  // namespace

std::string GetDirect3DErrorText(HRESULT code) {
  // Failure codes have the top bit set and so are negative as HRESULT, while the tables hold
  // unsigned values. The cast keeps the bits: -2005530520 becomes 0x88760868, which matches
  // D3DERR_DEVICELOST.
  const uint32_t value = static_cast<uint32_t>(code);
  const char* name = nullptr;
  const char* message = kOtherMessage;
  // The first matching row wins, so a second row with the same code would never be reached.
  for (const CodeText& entry : kCodes) {
    if (entry.code == value) {
      name = entry.name;
      message = entry.message;
      break;
    }
  }
  // The name is still null in two cases: the code is not in kCodes, or it is one of the engine's
  // own codes. The second search sets only the name, so a message already found stays. 0x82000003
  // therefore ends as "Unknown" above its own message about the missing device.
  if (!name) {
    for (const CodeText& entry : kNamesOnly) {
      if (entry.code == value) name = entry.name;
    }
  }
  // Only the message needs converting, since the names are plain ASCII and have the same bytes in
  // Shift-JIS. Messages may contain line feeds themselves, so only the first one in the result
  // separates name from message.
  return std::string(name ? name : "Unknown") + "\n" + platform::Sjis(message);
}
