// The operator's status line: one short line of text in a dark band at the top of the canvas,
// shown only while something needs the operator. The texts are drawn from a glyph picture
// that tools/make_pictures.py makes from the characters of this file (every character of a
// text below must be in it; a test checks), plus printable ASCII for numbers and file names.
#pragma once

#include <string_view>

namespace display {

// No picture, or one older than half a second: the sensor sends nothing and the program is
// re-opening it.
inline constexpr std::string_view kStatusSensorLost =
    "センサーの映像が届きません。再接続しています";
// A replay without --loop has delivered its last frame.
inline constexpr std::string_view kStatusReplayEnded = "録画の再生が終わりました";
// A file of the recording could not be read; the runtime's one line naming it follows.
inline constexpr std::string_view kStatusReplayFailed = "録画を読めません: ";
// Face tracking could not be set up when the sensor opened (its model file is missing).
inline constexpr std::string_view kStatusFaceModelMissing =
    "顔モデルがありません。身長を測れません";
// The height typed in the dialog and the one measured from the floor differ by more than 3 cm:
// the text, then "<typed> cm", the middle text, "<measured> cm".
inline constexpr std::string_view kStatusHeightTyped = "設置高さ: 入力 ";
inline constexpr std::string_view kStatusHeightMeasured = " / 床から測定 ";

// Someone has been in view for 2 s without a height, and why, as far as the trackers know.
inline constexpr std::string_view kStatusTooManyPeople = "測れるのは2人までです";
inline constexpr std::string_view kStatusTooClose = "近すぎます。少し下がってください";
inline constexpr std::string_view kStatusTooFar = "遠すぎます。少し近づいてください";
inline constexpr std::string_view kStatusHeadCut = "頭が映っていません。少し下がってください";
inline constexpr std::string_view kStatusTurnedAway =
    "顔が見えません。センサーの方を向いてください";
inline constexpr std::string_view kStatusNoDepth = "顔までの距離が測れません";

}  // namespace display
