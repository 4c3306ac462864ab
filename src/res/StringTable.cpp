/*
 * Holds the program's texts in Japanese and English and decides which of the two is shown. A text
 * is found by binary search in a constant table, whose order and completeness are checked while
 * compiling. The language is one atomic value shared by all threads: it is either set outright or
 * taken from the system's locale when it is first needed, and it then stays until it is set again.
 * A language chosen by the user should therefore be set before the first text is loaded, or the
 * texts loaded earlier remain in the locale's language.
 */
#include "res/StringTable.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// One text in both languages. The pointers refer to string literals, which live as long as the
// program, so a row owns nothing and the whole table can be a compile-time constant. Both texts of
// a row must use the same placeholder numbers, because the caller fills them without knowing the
// language. Their order is free: the Japanese band warning starts with %1, the English one with
// %2. A number may also stand twice, as %2 does in the text about too long a text, since
// QString::arg replaces every occurrence of it.
struct StringResource
{
    // The search key. A new row goes where its number belongs in the ascending order, not simply
    // at the end of the table.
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
    {Ids::kPreviewName, u"ラベルのプレビュー",
     u"Label preview"},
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
    {Ids::kLabelTooLong, u"このラベルは1 mより長くなるため、作れません。\nラベルの長さは1 mまでです。文字を短くするか、表示する項目を減らしてください。",
     u"This label would be longer than 1 m.\nA label can be at most 1 m long: shorten its texts or show fewer of them."},
    {Ids::kCannotOpenFile, u"%1\nこのファイルを開くことができません。",
     u"%1\nThis file cannot be opened."},
    {Ids::kProfileNotSaved, u"設定を保存できませんでした。\n%1\n%2",
     u"The settings could not be saved.\n%1\n%2"},
    {Ids::kHelpCannotOpen, u"%1\nヘルプのページを開くことができません。",
     u"%1\nThe help page cannot be opened."},
    {Ids::kHelpMissing, u"ヘルプのページが見つかりません。\nプログラムと一緒にインストールされているか確認してください。",
     u"The help page cannot be found.\nCheck that it was installed with the program."},
    {Ids::kHelpWindowTitle, u"Mirolo Quillet ヘルプ",
     u"Mirolo Quillet Help"},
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
    {Ids::kNoLabelInPages, u"選んだページ「%1」にラベルがありません(ラベルは %2 枚です)。",
     u"The pages chosen (%1) hold no label: there are %2 labels."},
    {Ids::kFitTapeNarrowQuestion,
     u"ラベル全体を %2 倍に縮小して、テープの印刷できる幅 %1 に収めて印刷しますか?\n収めない場合はラベルの大きさのまま印刷します。",
     u"Print the whole label scaled by %2 to fit the tape's printable %1?\nOtherwise it prints at its own size."},
    {Ids::kFitTapeWideQuestion,
     u"このプリンタはテープの幅 %1 に印刷できます(ラベルは 18\u00A0mm)。\nラベル全体を %2 倍に拡大して、幅いっぱいに印刷しますか?\n拡大しない場合はラベルの大きさのまま中央に印刷します。",
     u"This printer prints %1 across the tape (the label is 18\u00A0mm).\nPrint the whole label scaled by %2 to fill it?\nOtherwise it prints at its own size, centred."},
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
    {Ids::kCliUnknownOption, u"%1 というオプションはありません",
     u"unknown option %1"},
    {Ids::kCliNeedsValue, u"%1 には値が必要です",
     u"%1 needs a value"},
    {Ids::kCliWrongArgumentCount, u"引数の数が正しくありません",
     u"wrong number of arguments"},
    {Ids::kCliUnknownMode, u"%1 というモードはありません",
     u"unknown mode %1"},
    {Ids::kCliUsage, u"使い方: quillet [PHOTO] [--settings FILE]\n        quillet --info PHOTO... [--settings FILE]\n        quillet --export OUT.png|OUT.pdf|OUTDIR/ PHOTO... | --series LABELS.csv\n                [--title T] [--author A] [--lens NAME] [--zoom 1.0|1.2|1.4] [--settings FILE]\n        quillet --print PHOTO... | --series LABELS.csv [--printer NAME] [--copies N] [--fit-tape]\n                [--title T] [--author A] [--lens NAME] [--settings FILE]\n        quillet --help | --version",
     u"usage: quillet [PHOTO] [--settings FILE]\n       quillet --info PHOTO... [--settings FILE]\n       quillet --export OUT.png|OUT.pdf|OUTDIR/ PHOTO... | --series LABELS.csv\n               [--title T] [--author A] [--lens NAME] [--zoom 1.0|1.2|1.4] [--settings FILE]\n       quillet --print PHOTO... | --series LABELS.csv [--printer NAME] [--copies N] [--fit-tape]\n               [--title T] [--author A] [--lens NAME] [--settings FILE]\n       quillet --help | --version"},
    {Ids::kCliHelpLead, u"%1: 写真の撮影情報から 18 mm のテープラベルを作ります。",
     u"%1: makes an 18 mm tape label from a photo's shooting information."},
    {Ids::kCliHelp,
     u"モード:\n"
     u"  quillet [PHOTO]     ウインドウを開き、PHOTO をラベルに載せます。ウインドウは\n"
     u"                      ユーザーごとに一つで、二度目の起動は動いているウインドウを\n"
     u"                      前面に出します。\n"
     u"  --info PHOTO...     写真をウインドウと同じように読み込み、写真ごとに JSON の\n"
     u"                      オブジェクトを一行ずつ (JSON Lines)、指定の順に出力します。\n"
     u"                      使えないファイルがあっても続けます:\n"
     u"                        {\"path\", \"metadataResult\", \"metadataResultName\",\n"
     u"                         \"imageResult\" (HRESULT。読み込まなかったときは null),\n"
     u"                         \"imageResultName\", \"thumbnailWidth\", \"thumbnailHeight\",\n"
     u"                         \"shootingInfo\": {NAME: {\"known\", \"value\"} または\n"
     u"                           {\"known\", \"numerator\", \"denominator\"}, ...},\n"
     u"                         \"infoLines\": [四行] または null}\n"
     u"                      開けないファイルには \"error\" が付きます。その値はどの言語でも\n"
     u"                      次のいずれかです: \"no such file\", \"permission denied\",\n"
     u"                      \"is a folder\", \"not a regular file\", \"too many links\",\n"
     u"                      \"name too long\", \"other\" (このときは \"errno\" も付きます)。\n"
     u"                      パスを UTF-8 で正確に書けないときは \"pathBytes\" にパスの\n"
     u"                      バイト列をパーセント符号化して出力します。\n"
     u"  --export OUT.png PHOTO\n"
     u"                      ラベルをウインドウのプレビューのとおりに書き出します。\n"
     u"  --export OUTDIR/ PHOTO...\n"
     u"                      同じく、写真ごとに写真の名前の PNG を書き出します。OUTDIR\n"
     u"                      がなければ作りますが、その親フォルダはあらかじめ必要です。\n"
     u"  --export OUT.pdf PHOTO...\n"
     u"                      印刷されるページを書き出します。写真一枚に一ページ、横向き、\n"
     u"                      テープの幅 18 mm、ラベルの長さで、テープ・プリンタのために\n"
     u"                      ラベルを 180° 回して描きます。\n"
     u"                      --export はラベルごとに JSON の報告を一行出力します:\n"
     u"                        {\"output\", \"photo\", \"thumbnailWidth\",\n"
     u"                         \"thumbnailHeight\", \"orientation\", PDF では \"page\" と\n"
     u"                         \"labelLength\" (0.01 mm 単位), PNG では \"width\",\n"
     u"                         \"height\", \"clientWidth\", \"fitScale\", \"previewScale\",\n"
     u"                         \"labelLength\", \"rulerScale\"}\n"
     u"                      使えない写真は理由を出して除きます。ファイルは全部書けたとき\n"
     u"                      だけ書き、ラベルが一枚もできなければ何も書きません。\n"
     u"  --print PHOTO...    ラベルを既定のプリンタ、または --printer NAME のキューに、\n"
     u"                      ウインドウの最初の印刷と同じように --copies N 部 (1 から\n"
     u"                      999) 印刷します。一つのジョブで、ラベルごとに一ページ、順に、\n"
     u"                      それぞれラベルの長さで、間に何も入れません。ラベルごとに\n"
     u"                      JSON を一行出力します:\n"
     u"                        {\"printer\", \"jobId\", \"photo\", \"page\", \"copies\",\n"
     u"                         \"labelLength\"}\n"
     u"                      使えない写真は理由を出して除き、一枚も使えなければ何も\n"
     u"                      送りません。\n"
     u"                      用紙が 18 mm のテープでないとき、またはプリンタが 18 mm 全体\n"
     u"                      を印刷できないときは標準エラーに出力します。キューや印刷\n"
     u"                      スケジューラがなければ何も送りません。\n"
     u"  --help              この説明を出力します。\n"
     u"  --version           プログラムの名前と版を出力します。\n"
     u"\n"
     u"オプション (モードの後に、順不同):\n"
     u"  --settings FILE     既定のプロファイルの代わりに FILE を使います。コマンドライン\n"
     u"                      のモードは読むだけです。FILE を読めないときはそう言って既定の\n"
     u"                      設定を使います。\n"
     u"  --series LABELS.csv (--export, --print) 写真の代わりに、見出し行\n"
     u"                      photo,title,author,lens を持つ UTF-8 の表で、一行に一枚の\n"
     u"                      ラベル (パスは表のフォルダから)。\n"
     u"  --title T           ラベルの題名 (50 文字まで。長いときは警告して切ります)。\n"
     u"  --author A          プロファイルの代わりの撮影者 (50 文字まで。同じく)。\n"
     u"  --lens NAME         写真のレンズの代わりのレンズ名 (\"Exif\" または空の名前は\n"
     u"                      写真のレンズのまま)。\n"
     u"  --zoom 1.0|1.2|1.4  PNG のプレビューの倍率。\n"
     u"  --printer NAME      (--print) 既定の代わりに印刷するキュー。\n"
     u"  --copies N          (--print) 部数、1 から 999。シリーズはシリーズ全体を順に\n"
     u"                      部数だけ繰り返します。\n"
     u"  --fit-tape          (--print) ラベル全体 (長さも) を一つの倍率で拡大・縮小して、\n"
     u"                      テープの印刷できる幅いっぱいに印刷します (12 mm のテープでは\n"
     u"                      縮小、24 mm では拡大)。指定しないときは、ウインドウでその\n"
     u"                      キューに最後に選んだとおり (選んでいなければラベルの大きさ)。\n"
     u"  --                  これより後の引数はすべて写真です。\n"
     u"\n"
     u"終了ステータス: すべての写真を使えたとき (撮影情報のない写真も) 0、使えない写真が\n"
     u"あったとき、または書き込みや印刷に失敗したとき 1 (理由は標準エラーに)、呼び出しが\n"
     u"正しくないとき 2、ディスプレイがなくてウインドウを開けないとき 3。コマンドライン\n"
     u"のモードにディスプレイは要りません。\n"
     u"\n"
     u"言語: 表示はロケール (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) に従い、日本語の\n"
     u"ロケールでは日本語、それ以外では英語です。プロファイルの [LANGUAGE_DATA] の\n"
     u"LANGUAGE=ja または LANGUAGE=en で固定できます。\n"
     u"\n"
     u"プロファイルはユーザーの設定フォルダ ($XDG_CONFIG_HOME または ~/.config の\n"
     u"\"Mirolo Quillet\") の quillet.ini、またはプログラムの隣にすでに quillet.ini が\n"
     u"あればそれです。詳しくは quillet(1) を見てください。",
     u"Modes:\n"
     u"  quillet [PHOTO]     Opens the window, with PHOTO on the label. One window runs\n"
     u"                      per user: a second start brings the running one to the front.\n"
     u"  --info PHOTO...     Loads each photo as the window would and prints one JSON\n"
     u"                      object per photo, one per line (JSON Lines), in the order\n"
     u"                      given, going on past unusable files:\n"
     u"                        {\"path\", \"metadataResult\", \"metadataResultName\",\n"
     u"                         \"imageResult\" (an HRESULT; null when not tried),\n"
     u"                         \"imageResultName\", \"thumbnailWidth\", \"thumbnailHeight\",\n"
     u"                         \"shootingInfo\": {NAME: {\"known\", \"value\"} or\n"
     u"                           {\"known\", \"numerator\", \"denominator\"}, ...},\n"
     u"                         \"infoLines\": [four lines] or null}\n"
     u"                      A file that cannot be opened also gets \"error\", in every\n"
     u"                      language one of \"no such file\", \"permission denied\",\n"
     u"                      \"is a folder\", \"not a regular file\", \"too many links\",\n"
     u"                      \"name too long\" or \"other\" (then with \"errno\" too). A path\n"
     u"                      that is not UTF-8 also gets \"pathBytes\": its bytes,\n"
     u"                      percent-encoded.\n"
     u"  --export OUT.png PHOTO\n"
     u"                      Writes the label as the window's preview shows it.\n"
     u"  --export OUTDIR/ PHOTO...\n"
     u"                      The same, one PNG per photo, named after the photo. OUTDIR\n"
     u"                      is made when it is missing; the folder it is in must exist.\n"
     u"  --export OUT.pdf PHOTO...\n"
     u"                      Writes the printed pages: one page per photo, landscape,\n"
     u"                      18 mm across the tape and as long as its label, which is\n"
     u"                      drawn turned by 180\u00B0 as the tape printer needs it.\n"
     u"                      Every --export prints one JSON report line per label:\n"
     u"                        {\"output\", \"photo\", \"thumbnailWidth\",\n"
     u"                         \"thumbnailHeight\", \"orientation\", for a PDF \"page\"\n"
     u"                         and \"labelLength\" (in 0.01 mm), for a PNG \"width\",\n"
     u"                         \"height\", \"clientWidth\", \"fitScale\", \"previewScale\",\n"
     u"                         \"labelLength\", \"rulerScale\"}\n"
     u"                      A photo that cannot be used is said and left out; a file\n"
     u"                      is written whole or not at all, and none when no label\n"
     u"                      could be made.\n"
     u"  --print PHOTO...    Prints the labels on the default printer, or the queue\n"
     u"                      --printer NAME names, as the window's first print does,\n"
     u"                      --copies N times (1 to 999): one job, a page per label\n"
     u"                      in order, each as long as its label, nothing between\n"
     u"                      them. Prints one JSON line per label:\n"
     u"                        {\"printer\", \"jobId\", \"photo\", \"page\", \"copies\",\n"
     u"                         \"labelLength\"}\n"
     u"                      A photo that cannot be used is said and left out; with\n"
     u"                      none usable nothing is sent.\n"
     u"                      Paper that is not 18 mm tape, or a printer that does not\n"
     u"                      print the whole 18 mm, is said on standard error. Without\n"
     u"                      the queue or a print scheduler nothing is sent.\n"
     u"  --help              Prints this text.\n"
     u"  --version           Prints the program's name and version.\n"
     u"\n"
     u"Options (after the mode, in any order):\n"
     u"  --settings FILE     Uses the profile FILE instead of the default one. The\n"
     u"                      command-line modes only read it; when FILE cannot be read\n"
     u"                      they say so and use the default settings.\n"
     u"  --series LABELS.csv (--export, --print) In place of the photos: a UTF-8 table\n"
     u"                      with the header photo,title,author,lens, one label per row\n"
     u"                      (paths are taken from the table's folder).\n"
     u"  --title T           The label's title (at most 50 characters; a longer one is\n"
     u"                      cut, with a warning).\n"
     u"  --author A          The photographer, instead of the profile's (the same).\n"
     u"  --lens NAME         The lens name, instead of the photo's (\"Exif\" or an empty\n"
     u"                      name keeps the photo's lens).\n"
     u"  --zoom 1.0|1.2|1.4  The preview's zoom step for a PNG.\n"
     u"  --printer NAME      (--print) The queue to print on, instead of the default.\n"
     u"  --copies N          (--print) How many copies, 1 to 999; a series is printed\n"
     u"                      whole that many times, in its order.\n"
     u"  --fit-tape          (--print) Scales the whole label (its length too) by one\n"
     u"                      factor to fill the tape's printable band: smaller on 12 mm\n"
     u"                      tape, larger on 24 mm. Without it, as the window last\n"
     u"                      printed on that queue (at the label's size before any\n"
     u"                      choice).\n"
     u"  --                  Every argument after it is a photo.\n"
     u"\n"
     u"Exit status: 0 when every photo could be used (also one without shooting data);\n"
     u"1 when a photo could not be used or writing or printing failed (the reason goes\n"
     u"to standard error); 2 for a wrong invocation; 3 when the window cannot start\n"
     u"because there is no display. The command-line modes need no display.\n"
     u"\n"
     u"Language: the texts follow the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG):\n"
     u"Japanese for a Japanese locale, English for any other. LANGUAGE=ja or\n"
     u"LANGUAGE=en in the profile's [LANGUAGE_DATA] section fixes the choice.\n"
     u"\n"
     u"The profile is quillet.ini in the user's configuration folder\n"
     u"($XDG_CONFIG_HOME or ~/.config, in \"Mirolo Quillet\"), or beside the program\n"
     u"when a quillet.ini is already there. See quillet(1) for more."},
    {Ids::kCliNoDisplay, u"ウインドウを表示するディスプレイがありません。--info か --export を使ってください。",
     u"no display to show the window on; use --info or --export."},
    {Ids::kCliSettingsUnreadable, u"%1: %2。既定の設定を使います",
     u"%1: %2; using the default settings"},
    {Ids::kCliPhotoTooLarge, u"この写真はどのカメラよりも画素数が多すぎます (%1 百万画素まで)",
     u"the photo has more pixels than any camera takes (at most %1 million)"},
    {Ids::kCliCannotWrite, u"%1 を書き込めません: %2",
     u"cannot write %1: %2"},
    {Ids::kCliOutputKind, u"出力先は .png か .pdf で終わる名前、またはフォルダ (OUTDIR/) にしてください",
     u"the output must end in .png or .pdf, or be a folder (OUTDIR/)"},
    {Ids::kCliSeveralLabels, u"複数のラベルはフォルダ (OUTDIR/) に PNG で、または一つの PDF に書き出します",
     u"several labels go into a folder (OUTDIR/) as PNG, or into one PDF"},
    {Ids::kCliNoTemporaryFolder, u"一時フォルダがありません: %1",
     u"no temporary folder: %1"},
    {Ids::kCliLabelNotDrawn, u"ラベルを描けませんでした",
     u"the label could not be drawn"},
    {Ids::kCliDocumentNotWhole, u"文書を最後まで書けませんでした",
     u"the document could not be made whole"},
    {Ids::kCliCannotMakeFolder, u"フォルダ %1 を作れません: %2",
     u"cannot make the folder %1: %2"},
    {Ids::kCliNoParentFolder, u"その親フォルダがありません",
     u"the folder it is in does not exist"},
    {Ids::kCliImageNotEncoded, u"画像を符号化できませんでした",
     u"the image could not be encoded"},
    {Ids::kCliCopiesRange, u"--copies には 1 から %1 までの数を指定してください",
     u"--copies takes a number from 1 to %1"},
    {Ids::kCliNoDefaultPrinter, u"既定のプリンタがありません (印刷スケジューラは動いていますか?)",
     u"there is no default printer (is the print scheduler running?)"},
    {Ids::kCliNoSuchPrinter, u"プリンタ %1 がありません (印刷スケジューラは動いていますか?)",
     u"there is no printer %1 (is the print scheduler running?)"},
    {Ids::kCliPrintingFailed, u"%1 で印刷できませんでした: %2",
     u"printing on %1 failed: %2"},
    {Ids::kCliPhotosOrSeries, u"写真と --series LABELS.csv のどちらか一方を指定してください",
     u"name the photos or --series LABELS.csv, not both"},
    {Ids::kCliZoomValues, u"--zoom には 1.0、1.2、1.4 のいずれかを指定してください",
     u"--zoom takes 1.0, 1.2 or 1.4"},
    {Ids::kCliSettingsNotSaved, u"設定を %1 に保存できません: %2",
     u"cannot save the settings to %1: %2"},
    {Ids::kCliTextTooLong, u"%1 が %2 文字を超えているため、ラベルには最初の %2 文字だけを載せます",
     u"%1 is longer than %2 characters; the label shows the first %2"},
    {Ids::kCliPageNotWritten, u"ページを書けませんでした",
     u"the page could not be written"},
    {Ids::kCliNoPrinter, u"プリンタがありません",
     u"no printer"},
    {Ids::kCliNeedsGui, u"%1 には GUI のアプリケーションが必要です",
     u"%1 needs the GUI application"},
    {Ids::kCliNoSpoolFile, u"一時ファイルを作れません: %1",
     u"no spool file: %1"},
    {Ids::kCliSchedulerSilent, u"印刷スケジューラが応答しません",
     u"the print scheduler does not answer"},
    {Ids::kCliTableEmpty, u"表にラベルがありません",
     u"the table holds no labels"},
    {Ids::kCliSchedulerGone, u"印刷スケジューラが動作していません",
     u"the print scheduler is not running"},
    {Ids::kCliQueueGone, u"プリンタ %1 はもうありません",
     u"the queue %1 no longer exists"},
    {Ids::kCliNoProgramFile, u"/proc/self/exe からプログラム自身のファイルが分かりません",
     u"cannot find the program's own file in /proc/self/exe"},
    {Ids::kCliModuleNotLoaded, u"%1 を読み込めません: %2",
     u"cannot load %1: %2"},
    {Ids::kCliModuleNoEntry, u"%1 に入口 %2 がありません",
     u"%1 has no entry %2"},
    {Ids::kFileNoSuchFile, u"ファイルまたはフォルダーがありません",
     u"no such file or folder"},
    {Ids::kFilePermissionDenied, u"アクセスが許可されていません",
     u"permission denied"},
    {Ids::kFileIsFolder, u"フォルダーです",
     u"is a folder"},
    {Ids::kFileNotRegular, u"通常のファイルではありません",
     u"not a regular file"},
    {Ids::kFileTooManyLinks, u"リンクが循環しているか、多すぎます",
     u"too many links, or a loop of links"},
    {Ids::kFileNameTooLong, u"名前が長すぎます",
     u"name too long"},
    {Ids::kFileOtherError, u"システムのエラー %1 (%2)",
     u"system error %1 (%2)"},
    {Ids::kFileNotFolder, u"パスの途中がフォルダーではありません",
     u"a part of the path is not a folder"},
    {Ids::kFileNoSpace, u"ディスクの空き容量がありません",
     u"no space is left on the disk"},
    {Ids::kFileQuota, u"ディスクの使用量の上限を超えています",
     u"the disk quota is exceeded"},
    {Ids::kFileReadOnlyDisk, u"読み取り専用のファイル システムです",
     u"the file system is read-only"},
    {Ids::kFileIo, u"入出力エラーが発生しました",
     u"an input/output error"},
    {Ids::kFileTooLarge, u"ファイルが大きすぎます",
     u"the file is too large"},
    {Ids::kPrintSpoolDiskFull, u"一時フォルダ %1 のディスクがいっぱいです",
     u"the disk of the spool folder %1 is full"},
    {Ids::kPrintQueueNotAccepting, u"プリンタ %1 は今ジョブを受け付けていません",
     u"the printer %1 does not accept jobs now"},
    {Ids::kPrintNotAllowed, u"このユーザーはプリンタ %1 で印刷できません",
     u"this user may not print on %1"},
    {Ids::kPrintSchedulerBusy, u"印刷スケジューラが今はジョブを受け付けられません (混雑しているか、ジョブが多すぎます)",
     u"the print scheduler cannot take the job now (it is busy or holds too many jobs)"},
    {Ids::kPrintJobTooLarge, u"ジョブが印刷スケジューラの受け付ける大きさを超えています",
     u"the job is larger than the print scheduler takes"},
    {Ids::kPrintFormatRefused, u"プリンタ %1 はこの形式のファイルを印刷できません",
     u"the printer %1 cannot print this kind of file"},
    {Ids::kPrintSchedulerRefused, u"印刷スケジューラがジョブを受け付けませんでした (%1)",
     u"the print scheduler refused the job (%1)"},
    {Ids::kPrintSpoolUnreadable, u"一時ファイルを読み戻せません: %1",
     u"the spool file cannot be read back: %1"},
    {Ids::kAppTitle, u"Mirolo Quillet",
     u"Mirolo Quillet"},
};

// Checks the order that the binary search in LoadResString depends on. With rows numbered 10, 30,
// 20, a search for 20 looks at 30 first, goes left, passes 10 and stops at 30, so the text of 20
// would come back empty although its row is there. Here the pair 30 and 20 makes the check fail.
// The loop starts at 1 because each row is compared with the one before it.
constexpr bool NumbersAscend()
{
    // Strictly: a number given twice would hide the later text behind the first.
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (!(kStrings[i - 1].id < kStrings[i].id))
            return false;
    // Comparing neighbours is enough: when each number is larger than the one before it, it is
    // larger than all the earlier ones too.
    return true;
}
// Stops the build on a misplaced or repeated row, which at run time would only show as an empty or
// wrong text. It looks at the rows that are there and cannot tell that a number of Ids has no row;
// such a number still compiles and loads as an empty string.
static_assert(NumbersAscend(), "the string table must stay sorted by number, each number once");

// Checks that no row lacks a text. A row written with only one text still compiles as an
// initialiser, because the language fills the remaining pointer with null. It is this check that
// turns the slip into a build error, and it lets LoadResString use either pointer without testing
// it.
constexpr bool EveryLanguageHasEveryText()
{
    // The two null tests come before the two that read the first character: the || stops at the
    // first true part, so a null pointer is never read through. Reading through one would not be a
    // constant expression, and the build would then fail with a less helpful message than the
    // assertion's.
    for (const StringResource& s : kStrings)
        if (s.japanese == nullptr || s.english == nullptr || s.japanese[0] == u'\0' || s.english[0] == u'\0')
            return false;
    // Only missing and empty texts are found. That the two texts of a row say the same thing and
    // share their placeholders has to be checked by eye when a row is added or changed.
    return true;
}
// A third language would need its own pointer in StringResource and its own tests in the function
// above. It would also have to be added to the two functions that choose a language, to
// LanguageCode, and to the choice at the end of LoadResString, which now knows only Japanese and
// everything else.
static_assert(EveryLanguageHasEveryText(), "every string needs its Japanese and its English text");

// Unset until the first text is asked for or a language is chosen.
constexpr int kUnset = -1;
// The language in use, as the number of a Language, or kUnset. It is an int so that the unset
// state has a value of its own, which requires that no Language is numbered -1. It is atomic
// because texts may be loaded on one thread while another sets the language. Its initial value is
// a constant, so it is in place before any code runs, including the constructors of global objects
// in other source files.
std::atomic<int> g_language{kUnset};

} // namespace

// Picks the language from a list of locale names in order of preference. The first name that is
// Japanese or English decides, and names in other languages are passed over. So "fr-FR", "ja-JP",
// "en-US" gives Japanese: French has no texts here, and Japanese stands before English. The
// function uses only its argument and neither reads nor changes the language in use.
Language LanguageForLocales(const QStringList& uiLanguages)
{
    // The order of the list matters, since the loop returns at the first name it knows and never
    // weighs the later ones.
    for (const QString& name : uiLanguages) {
        // "ja", "ja-JP", "ja_JP.UTF-8": the language is what comes before the territory.
        const QString language = name.section(u'-', 0, 0).section(u'_', 0, 0).section(u'.', 0, 0).toLower();
        // The name has been cut down and put in lower case, so the comparison is with the whole
        // language code and a longer code that merely starts with "ja" does not match. For
        // "ja_JP.UTF-8" the cut at "-" leaves "ja_JP.UTF" and the cut at "_" leaves "ja". The cut
        // at "." is needed for a name without a territory, such as "ja.UTF-8". Where a separator
        // is absent, section returns the whole name, so plain "ja" passes through unchanged.
        if (language == u"ja")
            return Language::kJapanese;
        // This test is needed although English is also the fallback. Without it the list "en-US",
        // "ja-JP" would run on to its second name and give Japanese to a user who prefers English.
        if (language == u"en")
            return Language::kEnglish;
    }
    // Reached when the list is empty or names neither language, for example "de-DE", "fr-FR".
    return Language::kEnglish;
}

// Turns a language setting into a language: an explicit "ja" or "en" decides, and anything else
// leaves the decision to the system's locale. The result is only returned. It takes effect for the
// program's texts when it is passed to SetLanguage.
Language LanguageForChoice(const QString& choice)
{
    // Spaces around the code and capital letters do not matter, so " JA " is read as "ja". Unlike
    // a locale name, the setting is not cut at a territory: "ja-JP" matches neither code below and
    // is handled like an unknown one.
    const QString code = choice.trimmed().toLower();
    // Tested before the system is asked, so an explicit code gives the same language whatever the
    // locale is.
    if (code == u"ja")
        return Language::kJapanese;
    // Gives English even on a system with a Japanese locale, which the fallback below would not
    // do.
    if (code == u"en")
        return Language::kEnglish;
    // An empty setting and an unknown one such as "de" both end here, and no error is reported for
    // the unknown one. On a system whose first preference is Japanese, "de" therefore gives
    // Japanese, not English.
    return LanguageForLocales(QLocale::system().uiLanguages());
}

// Returns the language in use and settles it on the first call if nobody has set it. From then on
// the stored value is returned, so a later change of the system's locale has no effect on a
// running program. It may be called from several threads at once, without a lock.
Language CurrentLanguage()
{
    // Read once into a local variable, so that the test below and the value returned on the short
    // path are the same reading, even if another thread sets the language in between.
    int language = g_language.load();
    // True only until a language is first stored, so the locale is normally examined once in a
    // run.
    if (language == kUnset) {
        // Two threads that arrive here together may both work out the locale's language. That
        // costs a little time and does no harm, because only the first of them gets its value
        // stored.
        const int fromLocale = static_cast<int>(LanguageForLocales(QLocale::system().uiLanguages()));
        // A language chosen meanwhile on another thread wins.
        g_language.compare_exchange_strong(language, fromLocale);
        // Needed because a successful exchange leaves the local variable as it was, still kUnset,
        // and returning that would be a cast of -1 to Language. A failed exchange has already put
        // the other thread's value into it. Reading the shared value again covers both cases with
        // one line, and it also picks up a language set just after the exchange.
        language = g_language.load();
    }
    // The cast is valid because by now the value came from a Language, stored either above or in
    // SetLanguage. No code puts kUnset back once a language is stored.
    return static_cast<Language>(language);
}

// Fixes the language for the texts loaded from now on, on every thread. Strings that were handed
// out before are independent copies and keep their old language, so whatever already shows them
// has to load them again to change. It can be called more than once, and the last call counts.
void SetLanguage(Language language)
{
    // An unconditional store, unlike the exchange in CurrentLanguage, so that a choice beats the
    // locale in either order. If the store comes first, the exchange no longer finds kUnset and
    // fails; if it comes second, it replaces the locale's language.
    g_language.store(static_cast<int>(language));
}

// The code of a language as LanguageForChoice reads it: passing the result for Japanese or English
// to that function gives the same language back, whatever the system's locale is. The two must be
// changed together, or a code written by one would be treated as unknown by the other and silently
// replaced by the locale's language.
QString LanguageCode(Language language)
{
    // Only Japanese is tested for, so any other value is given as "en". This matches
    // LoadResString, which takes the English text in the same case.
    return language == Language::kJapanese ? QStringLiteral("ja") : QStringLiteral("en");
}

// Finds the text of a number in the given language, whatever language is in use. It touches
// nothing but the constant table, so threads can call it freely. Placeholders such as %1 are still
// in the result, and the caller fills them with arg. A number without a row gives an empty string
// and no other sign of the failure.
QString LoadResString(Ids id, Language language)
{
    // Gives the first row whose number is not below the one sought, or the end of the table. With
    // rows 10, 20 and 30, a search for 20 stops at 20, one for 25 stops at 30, and one for 40
    // reaches the end. The comparison takes the row first and the key second, as lower_bound calls
    // it, which is why its two parameters have different types.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringResource& s, Ids key) { return s.id < key; });
    // The end is tested first, because there is no row there to read a number from. The second
    // test catches a number that falls between two rows: the search for 25 has stopped at 30,
    // whose text must not be returned for it.
    if (it == std::end(kStrings) || it->id != id)
        return QString();
    // No length is passed, so the text is read up to its terminating zero, and a zero character
    // written inside a text would cut it short there. The characters are copied into the new
    // string, which the caller may change without touching the table. Neither pointer can be null,
    // as the assertion on the table has made sure.
    return QString::fromUtf16(language == Language::kJapanese ? it->japanese : it->english);
}

// The usual way to get a text. The language is looked up anew at each call, so a change made by
// SetLanguage shows in the very next text. The first call in a run may itself settle the language
// from the locale, when none has been set by then.
QString LoadResString(Ids id)
{
    // The language is read once for the whole text, so one string never mixes the two languages,
    // even if another thread changes the language during the call.
    return LoadResString(id, CurrentLanguage());
}

// The version is kept out of the table and is therefore the same in both languages. A text that
// shows it has to take it in through a placeholder.
QString ProgramVersion()
{
    // QUILLET_VERSION must be defined when this file is compiled, and as a quoted string literal,
    // because QStringLiteral builds the string at compile time and accepts nothing else. A bare
    // 1.2 without quotes would not compile.
    return QStringLiteral(QUILLET_VERSION);
}
