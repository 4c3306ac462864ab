#include "res/StringTable.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

struct StringResource
{
    Ids id;
    const char16_t* japanese;
    const char16_t* english;
};

// One row per number, sorted by number, with the text of each language.
constexpr StringResource kStrings[] = {
    {Ids::kFieldMake, u"メーカ名",
     u"Maker"},
    {Ids::kFieldModel, u"モデル名",
     u"Model"},
    {Ids::kFieldLensMake, u"レンズ・メーカ",
     u"Lens maker"},
    {Ids::kFieldLensModel, u"レンズ・モデル",
     u"Lens model"},
    {Ids::kFieldFocalLength, u"レンズ焦点距離",
     u"Focal length"},
    {Ids::kFieldFocalLength35, u"35mm換算レンズ焦点距離",
     u"35 mm equivalent focal length"},
    {Ids::kFieldFNumber, u"Fナンバー",
     u"F-number"},
    {Ids::kFieldExposureTime, u"露出時間",
     u"Exposure time"},
    {Ids::kFieldIso, u"撮影感度(ISO)",
     u"Sensitivity (ISO)"},
    {Ids::kFieldBiasValue, u"露出補正値",
     u"Exposure bias"},
    {Ids::kFieldExposureMode, u"露出モード",
     u"Exposure mode"},
    {Ids::kFieldExposureProgram, u"露出プログラム",
     u"Exposure program"},
    {Ids::kFieldMeteringMode, u"測光方式",
     u"Metering mode"},
    {Ids::kFieldWhiteBalance, u"ホワイト・バランス",
     u"White balance"},
    {Ids::kFieldDateTime, u"撮影日時",
     u"Date and time"},
    {Ids::kFieldFileName, u"ファイル名",
     u"File name"},
    {Ids::kPreferenceFont, u"フォント",
     u"Font"},
    {Ids::kPreferenceStyle, u"スタイル",
     u"Style"},
    {Ids::kPreferenceFields, u"写真情報の表示選択",
     u"Shooting information shown"},
    {Ids::kPreferenceOk, u"設定",
     u"OK"},
    {Ids::kPreferenceCancel, u"キャンセル",
     u"Cancel"},
    {Ids::kStyleRegular, u"標準",
     u"Regular"},
    {Ids::kStyleItalic, u"斜体",
     u"Italic"},
    {Ids::kStyleBold, u"太字",
     u"Bold"},
    {Ids::kStyleBoldItalic, u"太字 斜体",
     u"Bold Italic"},
    {Ids::kPreferenceUnit, u"単位:",
     u"Unit:"},
    {Ids::kPreferenceCaption, u"環境設定",
     u"Preferences"},
    {Ids::kMenuFile, u"ファイル(&F)",
     u"&File"},
    {Ids::kMenuOpen, u"開く(&O)...\tCtrl+O",
     u"&Open...\tCtrl+O"},
    {Ids::kMenuPrint, u"印刷(&P)...\tCtrl+P",
     u"&Print...\tCtrl+P"},
    {Ids::kMenuExit, u"終了(&X)",
     u"E&xit"},
    {Ids::kMenuEdit, u"編集(&E)",
     u"&Edit"},
    {Ids::kMenuUndo, u"元に戻す(&U)\tCtrl+Z",
     u"&Undo\tCtrl+Z"},
    {Ids::kMenuRedo, u"やり直す(&R)\tCtrl+Y",
     u"&Redo\tCtrl+Y"},
    {Ids::kMenuCut, u"切り取り(&T)\tCtrl+X",
     u"Cu&t\tCtrl+X"},
    {Ids::kMenuCopy, u"コピー(&C)\tCtrl+C",
     u"&Copy\tCtrl+C"},
    {Ids::kMenuPaste, u"貼り付け(&P)\tCtrl+V",
     u"&Paste\tCtrl+V"},
    {Ids::kMenuClear, u"削除(&D)\tDelete",
     u"&Delete\tDelete"},
    {Ids::kMenuDeleteLensName, u"レンズ名を削除",
     u"Delete Lens &Name"},
    {Ids::kMenuSelectAll, u"全体選択(&A)\tCtrl+A",
     u"Select &All\tCtrl+A"},
    {Ids::kMenuView, u"表示(&V)",
     u"&View"},
    {Ids::kMenuZoomIn, u"拡大\tCtrl++",
     u"Zoom &In\tCtrl++"},
    {Ids::kMenuZoomOut, u"縮小\tCtrl+-",
     u"Zoom &Out\tCtrl+-"},
    {Ids::kMenuSettings, u"設定(&P)",
     u"&Settings"},
    {Ids::kMenuPreferences, u"環境設定(&E)...",
     u"&Preferences..."},
    {Ids::kMenuHelp, u"ヘルプ(&H)",
     u"&Help"},
    {Ids::kMenuHelpTopics, u"トピックの検索(&H)",
     u"&Help Topics"},
    {Ids::kMenuAbout, u"バージョン情報(&A)...",
     u"&About Mirolo Quillet..."},
    {Ids::kMenuSeries, u"シリーズを開く(&S)...",
     u"Open &Series..."},
    {Ids::kFormShootingInfo, u"撮影情報",
     u"Shooting information"},
    {Ids::kFormLens, u"レンズ",
     u"Lens"},
    {Ids::kFormPhotographer, u"撮影者",
     u"Photographer"},
    {Ids::kFormTitle, u"題名",
     u"Title"},
    {Ids::kFormPrint, u"印刷",
     u"Print"},
    {Ids::kPhotographerDefault, u"Photographer",
     u"Photographer"},
    {Ids::kPrinterNotice, u"プリンタの選択について\rメインウインドウからはプリンタの選択ができません。\rプリンタドライバ画面でプリンタを選択してください。",
     u"Choosing the printer\rThe printer cannot be chosen in the main window.\rChoose it in the print dialog, which opens when you print."},
    {Ids::kDeleteLensQuestion, u"レンズ名をレンズ一覧から削除します。\nレンズ名を削除すると元に戻せません。\n削除しますか?",
     u"The lens name will be deleted from the lens list.\nA deleted lens name cannot be brought back.\nDelete it?"},
    {Ids::kTooManyLenses, u"レンズ名登録エラー\rレンズ名は最大18本までしか登録できません。\r登録されているレンズ名を削除した上で、再度登録をおこなってください。",
     u"Lens name not registered\rAt most 18 lens names can be registered.\rDelete a registered lens name, then register this one again."},
    {Ids::kUnusableFile, u"このファイルは使用できません。\nJPEG (jpeg,jpg), Tiff (tiff,tif), Adobe Photoshop形式 (psd)の画像ファイルのみ対応しています。\rまた、フォルダは選択できません。",
     u"This file cannot be used.\nOnly JPEG (jpeg, jpg), TIFF (tiff, tif) and Adobe Photoshop (psd) image files can be opened.\rFolders cannot be chosen."},
    {Ids::kCaptionTitle, u"Title",
     u"Title"},
    {Ids::kCaptionAuthor, u"Author",
     u"Author"},
    {Ids::kProgramUndefined, u"未定義",
     u"Not defined"},
    {Ids::kProgramManual, u"マニュアル",
     u"Manual"},
    {Ids::kProgramNormal, u"ノーマルプログラム",
     u"Normal program"},
    {Ids::kProgramAperturePriority, u"絞り優先",
     u"Aperture priority"},
    {Ids::kProgramShutterPriority, u"シャッタ優先",
     u"Shutter priority"},
    {Ids::kProgramCreative, u"クリエイティブプログラム",
     u"Creative program"},
    {Ids::kProgramAction, u"アクションプログラム",
     u"Action program"},
    {Ids::kProgramPortrait, u"ポートレイトモード",
     u"Portrait mode"},
    {Ids::kProgramLandscape, u"ランドスケープモード",
     u"Landscape mode"},
    {Ids::kExposureAutoBracket, u"オートブラケット",
     u"Auto bracket"},
    {Ids::kMeteringUnknown, u"測光不明",
     u"Unknown metering"},
    {Ids::kMeteringAverage, u"平均測光",
     u"Average"},
    {Ids::kMeteringCenterWeighted, u"中央重点",
     u"Center-weighted"},
    {Ids::kMeteringSpot, u"スポット",
     u"Spot"},
    {Ids::kMeteringMultiSpot, u"マルチスポット",
     u"Multi-spot"},
    {Ids::kMeteringPattern, u"分割測光",
     u"Pattern"},
    {Ids::kMeteringPartial, u"部分測光",
     u"Partial"},
    {Ids::kMeteringOther, u"その他測光",
     u"Other metering"},
    {Ids::kWhiteBalanceAuto, u"AWB",
     u"AWB"},
    {Ids::kWhiteBalanceManual, u"Manual W.B.",
     u"Manual W.B."},
    {Ids::kOpenFilter, u"すべてのイメージ(*.jpg;*.jpeg;*.tif;*.tiff;*.psd)|*.jpg;*.jpeg;*.tif;*.tiff;*.psd|\nJPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|\nTIFF Files(*.tif;*.tiff)|*.tif;*.tiff|\nPSD Files(*.psd)|*.psd|",
     u"All images (*.jpg;*.jpeg;*.tif;*.tiff;*.psd)|*.jpg;*.jpeg;*.tif;*.tiff;*.psd|\nJPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|\nTIFF Files(*.tif;*.tiff)|*.tif;*.tiff|\nPSD Files(*.psd)|*.psd|"},
    {Ids::kOutOfMemory, u"メモリ不足のため処理できませんでした。",
     u"There was not enough memory to do this."},
    {Ids::kPhotoTooWide, u"この写真は横に長すぎるため、ラベルにできません。\nラベルの長さは1 mまでです。",
     u"This photo is too wide to make a label of.\nA label can be at most 1 m long."},
    {Ids::kCannotOpenFile, u"%1\nこのファイルを開くことができません。",
     u"%1\nThis file cannot be opened."},
    {Ids::kProfileNotSaved, u"設定を保存できませんでした。\n%1\n%2",
     u"The settings could not be saved.\n%1\n%2"},
    {Ids::kHelpCannotOpen, u"%1\nヘルプのページを開くことができません。",
     u"%1\nThe help page cannot be opened."},
    {Ids::kHelpMissing, u"ヘルプのページが見つかりません。\nプログラムと一緒にインストールされているか確認してください。",
     u"The help page cannot be found.\nCheck that it was installed with the program."},
    {Ids::kSeriesTitle, u"ラベルのシリーズ",
     u"Label series"},
    {Ids::kSeriesSummary, u"ラベル %1 枚  テープ長 %2",
     u"%1 labels  tape length %2"},
    {Ids::kSeriesPhotosLeftOut, u"次の写真は使用できないため、シリーズから除きました。",
     u"These photos cannot be used and were left out of the series."},
    {Ids::kSeriesRowsLeftOut, u"ラベル一覧の次の行は使用できません。",
     u"These rows of the label table cannot be used."},
    {Ids::kSeriesTableUnreadable, u"ラベル一覧を読み込めません。\n%1\n%2",
     u"The label table cannot be read.\n%1\n%2"},
    {Ids::kSeriesTableFilter, u"ラベル一覧(*.csv)|*.csv|",
     u"Label tables (*.csv)|*.csv|"},
    {Ids::kSeriesUnknownColumn, u"%1 行目: 列「%2」は不明なため無視しました。",
     u"Line %1: the column \"%2\" is unknown and was ignored."},
    {Ids::kSeriesRepeatedColumn, u"%1 行目: 列「%2」が重複しているため、2 つ目を無視しました。",
     u"Line %1: the column \"%2\" is given twice; the second was ignored."},
    {Ids::kSeriesNoPhotoColumn, u"%1 行目: 見出しに photo の列がありません。",
     u"Line %1: the header has no photo column."},
    {Ids::kSeriesTooManyFields, u"%1 行目: 見出しより列が多すぎます。",
     u"Line %1: more fields than the header has columns."},
    {Ids::kSeriesNoPhoto, u"%1 行目: 写真が指定されていません。",
     u"Line %1: no photo is named."},
    {Ids::kSeriesUnclosedQuote, u"%1 行目: 引用符が閉じられていません。",
     u"Line %1: a quoted field is never closed."},
    {Ids::kSeriesTextAfterQuote, u"%1 行目: 閉じた引用符の後に文字があります。",
     u"Line %1: text after a closing quote."},
    {Ids::kSeriesNotUtf8, u"%1 行目: UTF-8 のテキストではありません。",
     u"Line %1: the text is not UTF-8."},
    {Ids::kSeriesNulCharacter, u"%1 行目: NUL 文字が含まれています。",
     u"Line %1: the text holds a NUL character."},
    {Ids::kPrintableBandWarning,
     u"このプリンタはテープの幅%1のうち%2しか印刷できません。\nラベルの%3の帯の両側が%4ずつ切れます: %5。",
     u"This printer prints only %2 of the tape's %1.\n%4 on each side of the label's %3 band will be cut off: %5."},
    {Ids::kNotTapeWarning, u"プリンタ「%1」はテープのプリンタではありません(用紙の幅 %2)。\nラベルは用紙の幅のまま印刷されます。",
     u"The printer \"%1\" is not a tape printer (paper width %2).\nThe label is printed on the paper as it is."},
    {Ids::kTapeQueueList, u"テープのプリンタ: %1",
     u"Tape printers: %1"},
    {Ids::kPrintAnyway, u"印刷しますか?",
     u"Print anyway?"},
    {Ids::kPrintFailed, u"印刷できませんでした。\n%1",
     u"The label could not be printed.\n%1"},
    {Ids::kSchedulerSilent, u"印刷スケジューラが応答しません。しばらくしてからもう一度印刷してください。",
     u"The print scheduler does not answer. Try printing again later."},
    {Ids::kSchedulerGone, u"印刷スケジューラが動作していません。",
     u"The print scheduler is not running."},
    {Ids::kQueueGone, u"プリンタ %1 はもうありません。",
     u"The printer %1 no longer exists."},
    {Ids::kWriteFailureReason, u"%1(%2)",
     u"%1 (%2)"},
    {Ids::kWriteStepReach, u"ファイルにアクセスできません",
     u"the file cannot be reached"},
    {Ids::kWriteStepLinkChain, u"リンクの先にファイルがありません",
     u"its links do not end in a file"},
    {Ids::kWriteStepFolder, u"フォルダーです",
     u"it is a folder"},
    {Ids::kWriteStepNotRegular, u"通常のファイルではありません",
     u"it is not a regular file"},
    {Ids::kWriteStepReadOnly, u"読み取り専用のファイルです",
     u"the file is read-only"},
    {Ids::kWriteStepForeignLink, u"共有フォルダーにある他のユーザーのリンクです",
     u"it is a link of another user's in a shared folder"},
    {Ids::kWriteStepMakeFolder, u"フォルダーを作成できません",
     u"its folder cannot be made"},
    {Ids::kWriteStepMakeTemporary, u"フォルダーにファイルを作成できません",
     u"no file can be made in its folder"},
    {Ids::kWriteStepOwner, u"ファイルの所有者を保てません",
     u"its owner cannot be kept"},
    {Ids::kWriteStepPermissions, u"ファイルのアクセス権を設定できません",
     u"its permissions cannot be set"},
    {Ids::kWriteStepWrite, u"書き込みに失敗しました",
     u"the write failed"},
    {Ids::kWriteStepPutInPlace, u"新しいファイルに置き換えられません",
     u"the new file cannot be put in place"},
    {Ids::kSystemErrorNoSpace, u"ディスクの空き容量がありません",
     u"no space is left on the disk"},
    {Ids::kSystemErrorQuota, u"ディスクの使用量の上限を超えています",
     u"the disk quota is exceeded"},
    {Ids::kSystemErrorAccess, u"アクセスが拒否されました",
     u"permission denied"},
    {Ids::kSystemErrorReadOnlyDisk, u"読み取り専用のファイル システムです",
     u"the file system is read-only"},
    {Ids::kSystemErrorNoEntry, u"ファイルまたはフォルダーがありません",
     u"no such file or folder"},
    {Ids::kSystemErrorNotFolder, u"パスの途中がフォルダーではありません",
     u"a part of the path is not a folder"},
    {Ids::kSystemErrorIsFolder, u"フォルダーです",
     u"it is a folder"},
    {Ids::kSystemErrorLinkLoop, u"リンクが循環しているか、多すぎます",
     u"too many links, or a loop of links"},
    {Ids::kSystemErrorIo, u"入出力エラーが発生しました",
     u"an input/output error"},
    {Ids::kSystemErrorTooLarge, u"ファイルが大きすぎます",
     u"the file is too large"},
    {Ids::kSystemErrorNameTooLong, u"名前が長すぎます",
     u"the name is too long"},

    {Ids::kCutPhoto, u"写真",
     u"the photo"},
    {Ids::kCutTitle, u"タイトル",
     u"the title"},
    {Ids::kCutAuthor, u"撮影者",
     u"the photographer"},
    {Ids::kCutInfoLine, u"%1行目",
     u"line %1"},
    {Ids::kCutCaption, u"「%1」",
     u"\"%1\""},
    {Ids::kCutListSeparator, u"、",
     u", "},
    {Ids::kAboutCaption, u"Mirolo Quilletのバージョン情報",
     u"About Mirolo Quillet"},
    {Ids::kAboutVersion, u"Version %1",
     u"Version %1"},
    {Ids::kAboutOk, u"OK",
     u"OK"},
    {Ids::kAppTitle, u"Mirolo Quillet",
     u"Mirolo Quillet"},
};

constexpr bool NumbersAscend()
{
    // Strictly: a number given twice would hide the later text behind the first.
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (!(kStrings[i - 1].id < kStrings[i].id))
            return false;
    return true;
}
static_assert(NumbersAscend(), "the string table must stay sorted by number, each number once");

constexpr bool EveryLanguageHasEveryText()
{
    for (const StringResource& s : kStrings)
        if (s.japanese == nullptr || s.english == nullptr || s.japanese[0] == u'\0' || s.english[0] == u'\0')
            return false;
    return true;
}
static_assert(EveryLanguageHasEveryText(), "every string needs its Japanese and its English text");

// Unset until the first text is asked for or a language is chosen.
constexpr int kUnset = -1;
std::atomic<int> g_language{kUnset};

} // namespace

Language LanguageForLocales(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        // "ja", "ja-JP", "ja_JP.UTF-8": the language is what comes before the territory.
        const QString language = name.section(u'-', 0, 0).section(u'_', 0, 0).section(u'.', 0, 0).toLower();
        if (language == u"ja")
            return Language::kJapanese;
        if (language == u"en")
            return Language::kEnglish;
    }
    return Language::kEnglish;
}

Language LanguageForChoice(const QString& choice)
{
    const QString code = choice.trimmed().toLower();
    if (code == u"ja")
        return Language::kJapanese;
    if (code == u"en")
        return Language::kEnglish;
    return LanguageForLocales(QLocale::system().uiLanguages());
}

Language CurrentLanguage()
{
    int language = g_language.load();
    if (language == kUnset) {
        const int fromLocale = static_cast<int>(LanguageForLocales(QLocale::system().uiLanguages()));
        // A language chosen meanwhile on another thread wins.
        g_language.compare_exchange_strong(language, fromLocale);
        language = g_language.load();
    }
    return static_cast<Language>(language);
}

void SetLanguage(Language language)
{
    g_language.store(static_cast<int>(language));
}

QString LanguageCode(Language language)
{
    return language == Language::kJapanese ? QStringLiteral("ja") : QStringLiteral("en");
}

QString LoadResString(Ids id, Language language)
{
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringResource& s, Ids key) { return s.id < key; });
    if (it == std::end(kStrings) || it->id != id)
        return QString();
    return QString::fromUtf16(language == Language::kJapanese ? it->japanese : it->english);
}

QString LoadResString(Ids id)
{
    return LoadResString(id, CurrentLanguage());
}

QString ProgramVersion()
{
    return QStringLiteral(QUILLET_VERSION);
}
