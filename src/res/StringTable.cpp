#include "res/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringResource
{
    int id;
    const char16_t* text;
};

// Sorted by number.
constexpr StringResource kStrings[] = {
    {1, u"メーカ名"},
    {2, u"モデル名"},
    {3, u"レンズ・メーカ"},
    {4, u"レンズ・モデル"},
    {5, u"レンズ焦点距離"},
    {6, u"35mm換算レンズ焦点距離"},
    {7, u"Fナンバー"},
    {8, u"露出時間"},
    {9, u"撮影感度(ISO)"},
    {10, u"露出補正値"},
    {11, u"露出モード"},
    {12, u"露出プログラム"},
    {13, u"測光方式"},
    {14, u"ホワイト・バランス"},
    {15, u"撮影日時"},
    {16, u"ファイル名"},
    {17, u"フォント"},
    {19, u"スタイル"},
    {20, u"写真情報の表示選択"},
    {21, u"設定"},
    {22, u"キャンセル"},
    {23, u"標準"},
    {24, u"斜体"},
    {25, u"太字"},
    {26, u"太字 斜体"},
    {27, u"単位:"},
    {201, u"ファイル(&F)"},
    {202, u"開く(&O)...\tCtrl+O"},
    {203, u"印刷(&P)...\tCtrl+P"},
    {204, u"終了(&X)"},
    {205, u"編集(&E)"},
    {206, u"元に戻す(&U)\tCtrl+Z"},
    {207, u"やり直す(&R)\tCtrl+Y"},
    {208, u"切り取り(&T)\tCtrl+X"},
    {209, u"コピー(&C)\tCtrl+C"},
    {210, u"貼り付け(&P)\tCtrl+V"},
    {211, u"削除(&D)\tDelete"},
    {212, u"レンズ名を削除"},
    {213, u"全体選択(&A)\tCtrl+A"},
    {214, u"表示(&V)"},
    {215, u"拡大\tCtrl++"},
    {216, u"縮小\tCtrl+-"},
    {217, u"設定(&P)"},
    {218, u"環境設定(&E)..."},
    {219, u"ヘルプ(&H)"},
    {220, u"トピックの検索(&H)"},
    {221, u"バージョン情報(&A)..."},
    {301, u"撮影情報"},
    {302, u"レンズ"},
    {303, u"撮影者"},
    {304, u"題名"},
    {305, u"印刷"},
    {306, u"Photographer"},
    {307, u"プリンタの選択について\rメインウインドウからはプリンタの選択ができません。\rプリンタドライバ画面でプリンタを選択してください。"},
    {308, u"レンズ名をレンズ一覧から削除します。\nレンズ名を削除すると元に戻せません。\n削除しますか?"},
    {309, u"レンズ名登録エラー\rレンズ名は最大18本までしか登録できません。\r登録されているレンズ名を削除した上で、再度登録をおこなってください。"},
    {310, u"このファイルは使用できません。\nJPEG (jpeg,jpg), Tiff (tiff,tif), Adobe Photoshop形式 (psd)の画像ファイルのみ対応しています。\rまた、フォルダは選択できません。"},
    {311, u"Title"},
    {312, u"Author"},
    {401, u"未定義"},
    {402, u"マニュアル"},
    {403, u"ノーマルプログラム"},
    {404, u"絞り優先"},
    {405, u"シャッタ優先"},
    {406, u"クリエイティブプログラム"},
    {407, u"アクションプログラム"},
    {408, u"ポートレイトモード"},
    {409, u"ランドスケープモード"},
    {412, u"オートブラケット"},
    {413, u"測光不明"},
    {414, u"平均測光"},
    {415, u"中央重点"},
    {416, u"スポット"},
    {417, u"マルチスポット"},
    {418, u"分割測光"},
    {419, u"部分測光"},
    {420, u"その他測光"},
    {421, u"AWB"},
    {422, u"Manual W.B."},
    {500, u"すべてのイメージ(*.jpg;*.jpeg;*.tif;*.tiff;*.psd)|*.jpg;*.jpeg;*.tif;*.tiff;*.psd|\nJPEG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|\nTIFF Files(*.tif;*.tiff)|*.tif;*.tiff|\nPSD Files(*.psd)|*.psd|"},
    {501, u"メモリ不足のため処理できませんでした。"},
    {520, u"%1\nこのファイルを開くことができません。"},
    {601, u"このプリンタは18 mmのラベルのうち%1 mmしか印刷できません。\nラベルの端が切れます。"},
    {602, u"プリンタ「%1」はテープのプリンタではありません(用紙の幅 %2 mm)。\nラベルは用紙の幅のまま印刷されます。"},
    {603, u"テープのプリンタ: %1"},
    {604, u"印刷しますか?"},
    {605, u"印刷できませんでした。\n%1"},
    {57344, u"Mirolo Quillet"},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringResource& a, const StringResource& b) { return a.id < b.id; }),
              "the string table must stay sorted by number");

} // namespace

QString LoadResString(int id)
{
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringResource& s, int key) { return s.id < key; });
    if (it == std::end(kStrings) || it->id != id)
        return QString();
    return QString::fromUtf16(it->text);
}
