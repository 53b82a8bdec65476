#include "lib_ads/lib_ads_settings.h"

namespace lib_ads {

namespace {
// The "chartboost" hooks carry the house catalogue id of each store in "tid", so they serve as
// house ads; every store but huawei walks the house network first, then AdMob.
constexpr std::string_view kDefaultSettings = R"json({
  "c": "-- Default Country --",
  "cc": "00",
  "eu": "0",
  "d": "2021-10-11",
  "ts": "2021-10-12 10:11:46",
  "a": "quintaro",
  "u": "1",
  "uh": "6",
  "h": "change_scene",
  "tba": "60",
  "s": {
    "play": [
      {"p": "chartboost", "pid": "8e21fa07d4b693ce0a57f2c1",
       "sid": "7f3a9e5b1c20d8f46ab7093e5d12c8fa4b6e0d97", "tid": "417", "t": "60", "s": 0,
       "f": 0, "pr": 1, "we": "1", "v": "4", "par": "", "ty": "interstitial", "cap": "1",
       "mid": 0, "fpe": 0},
      {"p": "admob", "pid": "ca-app-pub-7386152947083768/5071384296",
       "sid": "ca-app-pub-7386152947083768~6253897103", "tid": "", "t": "60", "s": 0, "f": 0,
       "pr": 2, "we": "1", "v": "4", "par": "", "ty": "interstitial", "cap": "1", "mid": 0,
       "fpe": 0}
    ],
    "itunes": [
      {"p": "chartboost", "pid": "583", "sid": "583", "tid": "583", "t": "60", "s": 0, "f": 0,
       "pr": 1, "we": "1", "v": "3", "par": "", "ty": "interstitial", "cap": "2", "mid": 0,
       "fpe": 0},
      {"p": "admob", "pid": "ca-app-pub-7386152947083768/8751302849",
       "sid": "ca-app-pub-7386152947083768~3982746051", "tid": "", "t": "60", "s": 0, "f": 0,
       "pr": 2, "we": "1", "v": "3", "par": "", "ty": "interstitial", "cap": "1", "mid": 0,
       "fpe": 0}
    ],
    "amazon": [
      {"p": "chartboost", "pid": "629", "sid": "629", "tid": "629", "t": "60", "s": 0, "f": 0,
       "pr": 1, "we": "1", "v": "3", "par": "", "ty": "interstitial", "cap": "1", "mid": 0,
       "fpe": 0},
      {"p": "admob", "pid": "ca-app-pub-7386152947083768/6028574913",
       "sid": "ca-app-pub-7386152947083768~6253897103", "tid": "", "t": "60", "s": 0, "f": 0,
       "pr": 2, "we": "1", "v": "3", "par": "", "ty": "interstitial", "cap": "1", "mid": 0,
       "fpe": 0}
    ],
    "huawei": [
      {"p": "huawei", "pid": "q8mfw3nr6c", "sid": "", "tid": "", "t": "60", "s": 0, "f": 0,
       "pr": 1, "we": "1", "v": "5", "par": "", "ty": "interstitial", "cap": "1", "mid": 0,
       "fpe": 0},
      {"p": "huawei", "pid": "t4hbzs7kp2", "sid": "", "tid": "", "t": "60", "s": 0, "f": 0,
       "pr": 1, "we": "1", "v": "5",
       "par": "{\"shop_reward\":{\"shows_per_hour\":30,\"shows_per_day\":1000}}",
       "ty": "rewarded_video", "cap": "1", "mid": 0, "fpe": 0}
    ]
  }
})json";
}  // namespace

// Hands out a view of a literal with static storage, so the text stays valid for the whole run and
// needs no copy. It is not parsed here, so a JSON slip compiles and shows up only when the text is
// read. Numbers come both bare ("pr": 1) and as text ("t": "60"), so readers need a conversion
// that takes both, as to_number does. The huawei rewarded hook's "par" is JSON inside a string and
// needs a second parse: it gives shop_reward with 30 shows per hour and 1000 per day. That key
// equals kRewardedPlacement, so change the two together.
std::string_view lib_ads_settings() { return kDefaultSettings; }

}  // namespace lib_ads
