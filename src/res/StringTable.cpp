#include "res/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringResource
{
    Ids id;
    const char16_t* text;
};

// Sorted by number.
constexpr StringResource kStrings[] = {
    {Ids::kFieldMake, u"メーカ名"},
    {Ids::kFieldModel, u"モデル名"},
    {Ids::kFieldLensMake, u"レンズ・メーカ"},
    {Ids::kFieldLensModel, u"レンズ・モデル"},
    {Ids::kFieldFocalLength, u"レンズ焦点距離"},
    {Ids::kFieldFocalLength35, u"35mm換算レンズ焦点距離"},
    {Ids::kFieldFNumber, u"Fナンバー"},
    {Ids::kFieldExposureTime, u"露出時間"},
    {Ids::kFieldIso, u"撮影感度(ISO)"},
    {Ids::kFieldBiasValue, u"露出補正値"},
    {Ids::kFieldExposureMode, u"露出モード"},
    {Ids::kFieldExposureProgram, u"露出プログラム"},
    {Ids::kFieldMeteringMode, u"測光方式"},
    {Ids::kFieldWhiteBalance, u"ホワイト・バランス"},
    {Ids::kFieldDateTime, u"撮影日時"},
    {Ids::kFieldFileName, u"ファイル名"},
    {Ids::kPreferenceFont, u"フォント"},
    {Ids::kPreferenceStyle, u"スタイル"},
    {Ids::kPreferenceFields, u"写真情報の表示選択"},
    {Ids::kPreferenceOk, u"設定"},
    {Ids::kPreferenceCancel, u"キャンセル"},
    {Ids::kStyleRegular, u"標準"},
    {Ids::kStyleItalic, u"斜体"},
    {Ids::kStyleBold, u"太字"},
    {Ids::kStyleBoldItalic, u"太字 斜体"},
    {Ids::kPreferenceUnit, u"単位:"},
    {Ids::kMenuFile, u"ファイル(&F)"},
    {Ids::kMenuOpen, u"開く(&O)...\tCtrl+O"},
    {Ids::kMenuPrint, u"印刷(&P)...\tCtrl+P"},
    {Ids::kMenuExit, u"終了(&X)"},
    {Ids::kMenuEdit, u"編集(&E)"},
    {Ids::kMenuUndo, u"元に戻す(&U)\tCtrl+Z"},
    {Ids::kMenuRedo, u"やり直す(&R)\tCtrl+Y"},
    {Ids::kMenuCut, u"切り取り(&T)\tCtrl+X"},
    {Ids::kMenuCopy, u"コピー(&C)\tCtrl+C"},
    {Ids::kMenuPaste, u"貼り付け(&P)\tCtrl+V"},
    {Ids::kMenuClear, u"削除(&D)\tDelete"},
    {Ids::kMenuDeleteLensName, u"レンズ名を削除"},
    {Ids::kMenuSelectAll, u"全体選択(&A)\tCtrl+A"},
    {Ids::kMenuView, u"表示(&V)"},
    {Ids::kMenuZoomIn, u"拡大\tCtrl++"},
    {Ids::kMenuZoomOut, u"縮小\tCtrl+-"},
    {Ids::kMenuSettings, u"設定(&P)"},
    {Ids::kMenuPreferences, u"環境設定(&E)..."},
    {Ids::kMenuHelp, u"ヘルプ(&H)"},
    {Ids::kMenuHelpTopics, u"トピックの検索(&H)"},
    {Ids::kMenuAbout, u"バージョン情報(&A)..."},
    {Ids::kMenuSeries, u"シリーズを開く(&S)..."},
    {Ids::kFormShootingInfo, u"撮影情報"},
    {Ids::kFormLens, u"レンズ"},
    {Ids::kFormPhotographer, u"撮影者"},
    {Ids::kFormTitle, u"題名"},
    {Ids::kFormPrint, u"印刷"},
    {Ids::kPhotographerDefault, u"Photographer"},
    {Ids::kPrinterNotice,
     u"プリンタの選択について\rメインウインドウからはプリンタの選択ができません。\rプリンタドライバ画面でプリンタを選択してください。"},
    {Ids::kDeleteLensQuestion,
     u"レンズ名をレンズ一覧から削除します。\nレンズ名を削除すると元に戻せません。\n削除しますか?"},
    {Ids::kTooManyLenses,
     u"レンズ名登録エラー\rレンズ名は最大18本までしか登録できません。\r登録されているレンズ名を削除した上で、再度登録をおこなってください。"},
    {Ids::kUnusableFile,
     u"このファイルは使用できません。\nJPEG (jpeg,jpg), Tiff (tiff,tif), Adobe Photoshop形式 (psd)の画像ファイルのみ対応しています。\rまた、フォルダは選択できません。"},
    {Ids::kCaptionTitle, u"Title"},
    {Ids::kCaptionAuthor, u"Author"},
    {Ids::kProgramUndefined, u"未定義"},
    {Ids::kProgramManual, u"マニュアル"},
    {Ids::kProgramNormal, u"ノーマルプログラム"},
    {Ids::kProgramAperturePriority, u"絞り優先"},
    {Ids::kProgramShutterPriority, u"シャッタ優先"},
    {Ids::kProgramCreative, u"クリエイティブプログラム"},
    {Ids::kProgramAction, u"アクションプログラム"},
    {Ids::kProgramPortrait, u"ポートレイトモード"},
    {Ids::kProgramLandscape, u"ランドスケープモード"},
    {Ids::kExposureAutoBracket, u"オートブラケット"},
    {Ids::kMeteringUnknown, u"測光不明"},
    {Ids::kMeteringAverage, u"平均測光"},
    {Ids::kMeteringCenterWeighted, u"中央重点"},
    {Ids::kMeteringSpot, u"スポット"},
    {Ids::kMeteringMultiSpot, u"マルチスポット"},
    {Ids::kMeteringPattern, u"分割測光"},
    {Ids::kMeteringPartial, u"部分測光"},
    {Ids::kMeteringOther, u"その他測光"},
    {Ids::kWhiteBalanceAuto, u"AWB"},
    {Ids::kWhiteBalanceManual, u"Manual W.B."},
    {Ids::kOpenFilter,
     u"すべてのイメージ(*.jpg;*.jpeg;*.tif;*.tiff;*.psd)|*.jpg;*.jpeg;*.tif;*.tiff;*.psd|\nJPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|\nTIFF Files(*.tif;*.tiff)|*.tif;*.tiff|\nPSD Files(*.psd)|*.psd|"},
    {Ids::kOutOfMemory, u"メモリ不足のため処理できませんでした。"},
    {Ids::kPhotoTooWide, u"この写真は横に長すぎるため、ラベルにできません。\nラベルの長さは1 mまでです。"},
    {Ids::kCannotOpenFile, u"%1\nこのファイルを開くことができません。"},
    {Ids::kProfileNotSaved, u"設定を保存できませんでした。\n%1\n%2"},
    {Ids::kHelpMissing,
     u"ヘルプのページが見つかりません。\nプログラムと一緒にインストールされているか確認してください。"},
    {Ids::kHelpCannotOpen, u"%1\nヘルプのページを開くことができません。"},
    {Ids::kSeriesTitle, u"ラベルのシリーズ"},
    {Ids::kSeriesSummary, u"ラベル %1 枚  テープ長 %2"},
    {Ids::kSeriesPhotosLeftOut, u"次の写真は使用できないため、シリーズから除きました。"},
    {Ids::kSeriesRowsLeftOut, u"ラベル一覧の次の行は使用できません。"},
    {Ids::kSeriesTableUnreadable, u"ラベル一覧を読み込めません。\n%1\n%2"},
    {Ids::kSeriesTableFilter, u"ラベル一覧(*.csv)|*.csv|"},
    {Ids::kSeriesUnknownColumn, u"%1 行目: 列「%2」は不明なため無視しました。"},
    {Ids::kSeriesRepeatedColumn, u"%1 行目: 列「%2」が重複しているため、2 つ目を無視しました。"},
    {Ids::kSeriesNoPhotoColumn, u"%1 行目: 見出しに photo の列がありません。"},
    {Ids::kSeriesTooManyFields, u"%1 行目: 見出しより列が多すぎます。"},
    {Ids::kSeriesNoPhoto, u"%1 行目: 写真が指定されていません。"},
    {Ids::kSeriesUnclosedQuote, u"%1 行目: 引用符が閉じられていません。"},
    {Ids::kSeriesTextAfterQuote, u"%1 行目: 閉じた引用符の後に文字があります。"},
    {Ids::kSeriesNotUtf8, u"%1 行目: UTF-8 のテキストではありません。"},
    {Ids::kPrintableBandWarning, u"このプリンタは18\u00A0mmのラベルのうち%1しか印刷できません。\nラベルの端が切れます。"},
    {Ids::kNotTapeWarning,
     u"プリンタ「%1」はテープのプリンタではありません(用紙の幅 %2)。\nラベルは用紙の幅のまま印刷されます。"},
    {Ids::kTapeQueueList, u"テープのプリンタ: %1"},
    {Ids::kPrintAnyway, u"印刷しますか?"},
    {Ids::kPrintFailed, u"印刷できませんでした。\n%1"},
    {Ids::kAppTitle, u"Mirolo Quillet"},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringResource& a, const StringResource& b) { return a.id < b.id; }),
              "the string table must stay sorted by number");

} // namespace

QString LoadResString(Ids id)
{
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringResource& s, Ids key) { return s.id < key; });
    if (it == std::end(kStrings) || it->id != id)
        return QString();
    return QString::fromUtf16(it->text);
}

QString ProgramVersion()
{
    return QStringLiteral(QUILLET_VERSION);
}
