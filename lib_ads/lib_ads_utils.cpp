/*
 * Turns loosely typed JSON values into flags, numbers and text, passes ad step records on to
 * analytics, picks test device lists and keeps the install id on disk. A record enters log(), is
 * printed in debug, is checked against analytics_actions() and leaves through host().log_event.
 * The state sits in one LibAdsUtils, reached through lib_ads_utils(), whose constructor reads the
 * settings once, so the configuration has to be in place before the first use. load_adid() and
 * save_adid() bring the id in memory in line with the file, while delete_adid() touches the file
 * alone.
 */
#include "lib_ads/lib_ads_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "lib_ads/lib_ads_host.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

constexpr const char* kTag = "LIB_ADS_UTILS";

// Device ids the networks treat as test devices: the maker's phones and tablets.
const std::vector<std::string> kPlayDevices = {
    "DEBFB2336EF2884862D0983D8DDE236F", "B94E71A0075226E594E48D08DE163604",
    "6C4599436E62B055FF7945708C7056DD", "7133AE74EA699EE4273905D7FEEA2EAD",
    "8C9DE16AF45811103C08CBD5AFC8A827", "370995DDA6030F92CBE8D47CA8286A52",
    "15D506940E469A511B5B7D9576B27236", "F81C6E2BD6AF4F2EF533E4749C3D6758",
    "579874FD01B817CCED535BDC82CA5A6D", "1C49A39CD4EEE68B3451A2263C10EF8E",
    "BC76C2F1105C78DADDC65F9AE8C4D888", "B0BF99C4791AF0F0CD5936BD09AFA4D8",
    "4257BE39AA144F85BA74860E03715957", "5300AEEBB6AF5ADA40406745F142BCD7",
    "9BF3E9E4C439A91CBDC03C05AAE41CCF", "612B1E3899570C9177798157F07A50C4",
    "03231DFD80074E8B28601C1AED98631A", "E5FD9FA26791F5DEF70A32EADF13FC88",
    "6D0D601496061C063E874B7E6C7DFF8B", "E712D60FA4791994989F8DEBC44D0E53",
    "497583B1373573B7F1D3E364B0E45252", "654F36A864EC8ECC239E2D606B600597",
    "9A7D99370E9D383DFCEAD935C201CD2C", "F88E5C377C3F4E0761C113F554F62457",
    "202E5F5007D6A9EB627382A6B2D12C67", "6C09991944A948DE63D7A1F56ADD3ADF",
    "F1C321D1106A5F10AE86FB66B78F1A75", "69053F262F44A2D22E7F1510105259E8",
    "8F507864D06B0B9ED5907A29E9656185", "DACD50685FCFE9356C00BEE6F8097D14",
    "4265C8519D1CA36CA51FD79804B6D418", "53FE4EB208ADFBC4ADFA6E63A9C53027",
    "40B0D21CD795FF8D6F157F7C93B58A6D", "E34D4D66B6891A911BD84611BDDBB8D9",
    "0BE4AA42A78CF1EED179375F928A0530", "EE9CA127A63D657207B14D66116105F9",
    "61AC9BC61C9290E5D07C5EBC20744149", "D594A52B2F98A4B7AAC66CADF0896047",
    "40D9182ACC925C3CEF5387A70411E7C3", "59F8E6C712545C3E166FAAEB30C42BBA",
    "ADA3C25B8AAB0A90C89B9726DDE1D89D", "AED0F445F391D1874E38A9162C86D280",
    "DCCE1FCDFB705FDCBFE683931CD28E70", "4337525389AD95DF779FFA2EFF6E769F",
    "40C10A7ACB1CA0B57E881BDD010E6600", "BBDE0DF39BE7F6EB4C172783EB630200",
    "8935B55F3F273FE4FD3DA6A546FCCC91", "76A35441228AA27BE304DAACF4FC3879",
    "A0E70C334F59674DB470E962E115F92F", "7779624F986F5AAEF9000B7634744832",
    "29A830F0CE5D945FBB9F66AFD27EA0E0", "25C165E067ED83CB5B5909381943067E",
    "124D7C91E92E2FBB19EEE14EEA643A29", "DA0D9A256B7EB516906BD65A7A8D2AA4",
    "EBADE7E76E8E49F8CC0AEE62C478B16B", "9938C046E361F90BBA96CDB26B7A0474",
    "E043940F06FA04BE7C2AE7657EAE7300", "30FB2662965D09355C81475B8F46C7AF",
    "2E88046FF6E849EC9F2FA2C4B9EB3D4B", "57174A9BD9A5BEDF8510786387C8154C",
    "4257BE39AA144F85BA74860E03715957", "5B1B9B1EC69A0662CBE912E394CB6303",
    "04C62407129F1DBC8D003E2B43A10879", "7A3CBBBCD8E31104BF658881FA3073C9",
    "C08441E5D1DC0B464E7F444AA9BB7752", "2B8720F6E8DEBC81E8E8F29F07D4E6A2",
    "F2EBF7EA375D8F0D3FE94A86D67E46C3", "BF4E5269188F874CFCCD0AC23D1A2541",
    "0492E9C0BEEAF6E077AE8C762662D41A", "13434DA592E55A7B1106E819BE8E609F",
    "C2D38DEB7DC250B100A0359CE4AEDD1A", "5CF6F3A39CECB5D64AC03B5E3160E87C",
    "A4E3831365062E2B457B6659D747A941", "EEE2C64F065CA3A4A90FDD5176AB1D04",
    "DAE5916AA30E45A49D770E0AFFBD36FA", "81F6CBF13FAC6334261072E5186ADB5F",
    "0B246E775C051EB39CB38DBD97F3DFF5", "1A6BEAF924C110EAD3995A54BA82770E",
    "C43100EA3C36226C69D93ED9B053359D", "A27805DB20CBD02502D43F72E134BD4D",
    "FE9BBAECA3BD27055198493E9C4AC410", "F5045F99278A49E64B3AA3D79F7F2558",
    "92F44DFC64A5439DFB5938FC166CB63D", "2DD53885E6E49A46DBB06E62F1E2FE89",
    "58A25987E47A0CB7398C783DFFDDB3D1", "08F058D1BE58A5F8208EA8668A13DBEC",
    "EC13EB1689EBC535912ACD003073D317", "2228D4B00B93A3816953E952407F75A0",
    "32A1AE6D1C19D03ECBC0C41FBD64501C", "ADA0E3983F249447F944DD9A6340C95F",
    "3C19AF6E9035AC4CB221E952141298FA", "91958E4E643DCCA3CC7B26D5E67A1D44",
    "DE03640969F889DE9F84D17B7D5F68CB", "6E99B1EAA7A5B263B033BABE6783102F",
    "83DBCAB20B4E637807CF8DE6E7EF0DE8", "4A29D09EB5783E93E7BB1FD2140B3497",
    "614BB92A157C63D3BB7315E8485DB0BC", "B8D5346227A8AAEDCBBAD2D159E2FA47",
    "046C0EAA5E071EB711A732D775D8DF58", "F94C590150C3ED0EF7F9AAA3717EEFF4",
    "263C4292C024549470576C72672A0C2D", "788902B8213C16930DB9444735E2E97F",
    "A3D6F8954FAFAC857A78D2C2E4055A40", "AF04757FEA6784C187106AE3AFEF0879",
    "D002A91082EA7C000163B9D047849876", "351256E72A9C348FDFE4CBC661B914CE",
    "F7EE01D5C6A7205A5DB634527279595C", "6194ACC8347F3E0F4D1B0D51D456053C",
    "A86BFD882E2A142F1BCB6BD4B751B8F8", "05D99015301A8BF6A0379DD4F7B652C1",
    "DE3874BB0E92D6D108E3B9BFE751BA9A", "098B0FB58CC05E3F56DE28FBCE55825D",
    "714DB9ADA99F08755E3B1FA64B3434B0", "F81EEB73F96BD35E1836A99D5D9C83B4",
    "A480206936461265D6C956E44BD5263F", "7F3E3745E734AF693D71F259598C043F",
    "6D4E33F8674A18F73A76DC7CAB34EEC9", "A14B83E405FEF50DD463A228BD830728",
    "6A926FDC8AA3E27B12614FA5E1258221", "D46877EAAE401181AD2AF856B58D8F8F",
    "84AAEFFDCD414B861623620D94C9C49C", "046C0EAA5E071EB711A732D775D8DF58",
    "60FF0BBDEA43FDB23104C738D0413372", "492FEB32E4DE9F3778C26649DBD00585",
    "6EEA8E27E1793AB0C03F50B5F409FA52", "903AD73037EE36E9BEFDEC896A49BC21",
    "1E99F961476CE6E791E170AED964A053", "E5E7A9130ADB24673920E5A50B6503AC",
    "40C7B878DD689C65BD0E6A4F5CB655CA", "39EC390A0BD46AFDCCDA2C333B008EAC",
    "282327242F104724795C21053D09ED3F", "28CBECF268F880AFB80A0628328E6B40",
    "6CC7899720D4C1AE033F04D29BC01021", "03FE756BD847718DB94CCC8C269774CA",
    "15CB8B115CBDBAD707E2DDF93B368597", "6F14C10830F8FA72A540E9595F173C1C",
    "FEE963E7574E86E772FD694A57A17821", "9A7A27C761114AC592D334B2D319DBAD",
    "9B106E737F42CC72C21A9C468330B689",
};
// Returned for the store "itunes". These ids are lower-case while the Play list is upper-case, and
// both go out exactly as written, so keep each list's own case when adding to it.
const std::vector<std::string> kItunesDevices = {
    "90518e7cfbf39c699b12190131a819d3", "c0e9b158045dc6ca0383e57e544d4d86",
    "288e51ef4483be5942743c2159e27e40", "d86d02cc888d90dc45007e684b234a6f",
    "8e99797b460a6ac05ffc326780f4b0fb", "f0bd03031a210c637e82615407d04cbd",
    "8e4cfd9fbe2d4963580e6c2708ecbfc2", "7d57f092b6b77ffcd69618248cf91157",
    "aaf42de26c30116f930451a61211bbb2", "9890307b8a78ed0237470a80610685ee",
    "16f3baf603fec640c46a0f60d6eee108", "24f85d4c358faebbaf6c740cf0443a97",
    "9856f20883eb86465215c99905deaf4c", "3ba8bb944db5a7c0bb2bb288414c1142",
    "70f2f213690eb4728abd996c1dc9a39e", "a482e68a7f3ebc5a54836743c3d5e27b",
    "ad1ca8363ca374e2ba426d35e8b6e597", "c43c151834cccc7e7fea0dffcd268ab3",
    "0c83411ce64f6fb9293514c1945d2e44", "6c1fb8cbd17d1aa75f45df2b2dfd930c",
    "d424d5fa2e9baa410832242066bd96c0", "2974d53e76d908b51cd746a831861949",
    "d083ffb91f1f5f2265f4300e322d46d7", "2ff6711a3682e8c16dc2a1d1996d629c",
    "d80431f18de8e7caee691275cdc64e6a", "1926ffbe163e609544dce0a157627bb2",
    "f9db71ddc0898ef7a114c91569497ff0", "afc70c9d9893b426891d865461ae40bc",
    "2785a750ea4bed9686a77ffd1dbd1565", "f1288c29bca91a2c18b99186f1ea85e9",
    "b6101f0af291727ac046af45b9818b79", "a091658607679e4f9f0bd0d0fe143ebd",
};

// Moves an index in from each end and copies what lies between: "  4 " ends with a = 2 and b = 3
// and gives "4". A text of blanks alone gives an empty string, because neither index passes the
// other.
std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::strchr(" \t\r\n\f\v", s[a])) ++a;
  while (b > a && std::strchr(" \t\r\n\f\v", s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

// Zero, an empty text and the text "0" all count as true here, so a setting written as "0" is not
// switched off by this test; use to_number where the amount matters.
bool truthy(const json& v) { return !v.is_null() && !(v.is_boolean() && !v.get<bool>()); }

// Booleans, null, lists and records give nothing. Texts are trimmed and must then be a number from
// first to last character.
std::optional<double> to_number(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nullopt;
  std::string s = trim(v.get<std::string>());
  if (s.empty()) return std::nullopt;
  const char* b = s.c_str();
  char* end = nullptr;
  // strtod also reads exponents and hexadecimal, so "1e3" gives 1000 and "0x10" gives 16. It sets
  // `end` to the first character it could not use.
  double d = std::strtod(b, &end);
  // Refuses trailing text: for "60s" `end` stops at the "s", so the result is nothing rather than
  // 60.
  if (end != b + s.size()) return std::nullopt;
  // An overflowing text such as "1e999" becomes infinity, contains digits and is therefore
  // returned as infinity. Callers that need a finite value have to check for it, as to_int does
  // through checked_int.
  if (std::isnan(d) || std::isinf(d)) {
    // Only digits make a number: "inf" and "nan" are words.
    bool digit = false;
    for (char c : s) digit = digit || (c >= '0' && c <= '9');
    if (!digit) return std::nullopt;
  }
  return d;
}

std::string text_form(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "nil";
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  // Integers are written from their own type, not through double, so large values keep all their
  // digits.
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Whole floats lose the fraction: 4.0 gives "4". The 1e15 limit keeps the cast within long
    // long and below the point where doubles stop holding every whole number; from there on the
    // format below takes over, and 1e15 reads "1e+15".
    if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buf[32];
    // Fourteen significant digits hide binary rounding, so 0.1 + 0.2 prints as "0.3". The longest
    // result, with sign, point and a three-digit exponent, fits the buffer.
    std::snprintf(buf, sizeof buf, "%.14g", d);
    return buf;
  }
  return v.dump();
}

void debug_print(std::string_view tag, std::string_view text) {
  runtime::utils::debug_line(tag, text);
}

void debug_dump(std::string_view tag, std::string_view label, const json& value) {
  // Tested before the value is turned into text, so large records cost nothing when debug is off.
  if (!runtime::setting_true("debug")) return;
  debug_print(tag, std::string(label) + " " + value.dump());
}

const std::vector<std::string>& analytics_actions() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. log() compares whole names, so a new action must be spelled exactly as the adapters
  // send it.
  static const std::vector<std::string> list = {"interstitial_displayed", "interstitial_clicked",
                                                "rewarded_finished", "rewarded_displayed",
                                                "rewarded_clicked"};
  return list;
}

// Settings changed after this point are not picked up by the store, the logging switch or the
// plugin switch.
LibAdsUtils::LibAdsUtils() {
  store_ = runtime::setting<std::string>("targetPlatform", "");
  logging_disabled_ = runtime::setting_true("lib_ads_logging_disabled");
  bool android_store = store_ == "play" || store_ == "amazon" || store_ == "huawei";
  // Needs both an Android store and a real device; on a simulator it is false whatever the store.
  use_android_plugins = android_store && !host().device().simulator;
  // The two privacy flags are read from the settings in debug alone; otherwise they keep their
  // default of false until other code sets these public members.
  if (runtime::setting_true("debug")) {
    gdpr_request = runtime::setting_true("gdpr_request");
    gdpr_consent = runtime::setting_true("gdpr_consent");
  }
}

void LibAdsUtils::log(const json& record) {
  // The switch comes first, so it silences the debug lines as well as the analytics events.
  if (logging_disabled_) return;
  debug_print(kTag, "--------------------------------");
  debug_dump(kTag, "log:", record);
  debug_print(kTag, "--------------------------------");
  if (!record.is_object()) return;
  const json category = record.value("category", json());
  const json action = record.value("action", json());
  // Both fields must be texts. A record without them, or with a number in their place, ends here
  // without an event.
  if (!category.is_string() || !action.is_string()) return;
  const std::string cat = category.get<std::string>();
  const std::string act = action.get<std::string>();
  const auto& list = analytics_actions();
  if (std::find(list.begin(), list.end(), act) == list.end()) {
    debug_print(kTag, "event not logged (not on list): " + act + " / " + cat);
    return;
  }
  // The action itself becomes the event name and the category its "network" parameter.
  host().log_event(act, {{"network", cat}});
  // A display by another network than "ads_mivoka" sends a second, common event. The ad type is
  // the action without its ending: "interstitial_displayed" has 22 characters, "_displayed" has
  // 10, and the first 12 are "interstitial". The condition admits just the two actions with that
  // ending, so the subtraction cannot go below zero.
  if (cat != "ads_mivoka" && (act == "interstitial_displayed" || act == "rewarded_displayed")) {
    std::string type = act.substr(0, act.size() - std::strlen("_displayed"));
    host().log_event("ad_displayed", {{"network", cat}, {"ad_type", type}});
  }
}

std::optional<std::vector<std::string>> LibAdsUtils::get_test_devices(
    const std::string& store) const {
  // An empty argument means the store read at construction. Amazon and huawei share the Play list;
  // an unknown store gives no value, which callers can tell apart from an empty list.
  std::string s = store.empty() ? store_ : store;
  if (s == "amazon" || s == "huawei") s = "play";
  if (s == "play") return kPlayDevices;
  if (s == "itunes") return kItunesDevices;
  return std::nullopt;
}

std::optional<std::string> LibAdsUtils::load_adid() {
  auto path = engine::files::path_in(engine::files::Base::Documents, ADID_FILENAME);
  std::optional<json> doc;
  // A missing path, a missing file and an unreadable document all leave `doc` empty and return
  // early, with ADID as it was.
  if (path && engine::files::exists(*path)) doc = engine::files::read_json(*path);
  if (!doc) {
    debug_print(kTag, "ADID not saved");
    return std::nullopt;
  }
  // value() throws on anything but an object, hence the test first; a list or a bare text in the
  // file then counts as having no id.
  const json id = doc->is_object() ? doc->value("adid", json()) : json();
  // A file without a usable id reads as no id: the core then makes a new one.
  ADID = id.is_string() && !id.get<std::string>().empty()
             ? std::optional<std::string>(id.get<std::string>())
             : std::nullopt;
  debug_print(kTag, "using saved ADID: " + ADID.value_or("nil"));
  return ADID;
}

void LibAdsUtils::save_adid(const std::optional<std::string>& adid, bool uuid) {
  if (!adid) return;
  // The id is kept in memory even when no path is available, so it still serves for the current
  // run. The "uuid" mark is written for the file alone; load_adid() does not read it.
  if (auto path = engine::files::path_in(engine::files::Base::Documents, ADID_FILENAME))
    engine::files::write_json(*path, {{"adid", *adid}, {"uuid", uuid}});
  ADID = adid;
  debug_print(kTag, "saved new ADID: " + *adid);
}

void LibAdsUtils::delete_adid() {
  // Removes the file but leaves ADID in memory unchanged. A load_adid() afterwards finds no file
  // and returns nothing.
  debug_print(kTag, "Delete adid file: " + ADID_FILENAME);
  if (auto path = engine::files::path_in(engine::files::Base::Documents, ADID_FILENAME))
    engine::files::remove_file(*path);
}

// The engine owns the object, so fetch it through this call rather than keeping the reference
// beyond the engine.
LibAdsUtils& lib_ads_utils() { return engine::engine().service<LibAdsUtils>(); }

}  // namespace lib_ads
