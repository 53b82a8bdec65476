/*
 * Checks the device layer without real hardware: alerts, opened addresses, start-up options,
 * system UI state, pictures, mail and local notifications. Requests are recorded, handed to hooks
 * the tests install, or written to files, and the tests read them back from there. Alert answers
 * reach their listener on a later engine frame, so a test must run one before it looks. Start-up
 * options and the notification file outlive an engine reset, and some tests reset the engine to
 * show it.
 */
#include "engine/device/device.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/device/alerts.h"
#include "engine/device/notifications.h"
#include "engine/files/files.h"
#include "support/test_env.h"

namespace {

namespace device = engine::device;
using json = nlohmann::json;

// Exactly one frame, which is enough to deliver the alert events waiting at that point.
void next_frame() { engine::engine().advance(engine::Engine::kFrameMs); }

// Stands in for the on-screen alert: it notes what it is asked to show or take down, and can
// answer by itself.
struct RecordingPresenter : device::AlertPresenter {
  std::vector<device::Alert> shown;
  std::vector<device::AlertId> dismissed;
  int auto_answer = 0;  // answers every alert at once with this button, when set
  void present(const device::Alert& a) override {
    shown.push_back(a);
    // Answers from inside present(), while show_alert is still running, so the alert must already
    // be registered as open by then.
    if (auto_answer) device::answer_alert(a.id, auto_answer);
  }
  void dismiss(device::AlertId id) override { dismissed.push_back(id); }
};

TEST(DeviceAlerts, AnswerArrivesLaterAsEventOnce) {
  testenv::Fresh env;
  std::vector<json> heard;
  auto id = device::show_alert("Confirmation", "Do you really want to exit?", {"Yes", "No"},
                               [&](const json& e) { heard.push_back(e); });
  ASSERT_EQ(device::open_alerts().size(), 1u);
  EXPECT_EQ(device::open_alerts()[0].buttons[1], "No");
  // Buttons count from 1: with two of them, 0 and 3 are out of range, and 2 is the one stored at
  // buttons[1]. A refused answer leaves the alert open for a valid one.
  EXPECT_FALSE(device::answer_alert(id, 0));
  EXPECT_FALSE(device::answer_alert(id, 3));
  EXPECT_TRUE(device::answer_alert(id, 2));
  EXPECT_TRUE(heard.empty()) << "the answer comes on a later frame";
  EXPECT_FALSE(device::answer_alert(id, 1)) << "an answered alert is closed";
  EXPECT_FALSE(device::cancel_alert(id));
  next_frame();
  // The second frame would bring a repeated event, if there were one.
  next_frame();
  ASSERT_EQ(heard.size(), 1u);
  // Compares the whole object, so an added field would fail here as well.
  EXPECT_EQ(heard[0], (json{{"name", "completion"}, {"action", "clicked"}, {"index", 2}}));
  EXPECT_TRUE(device::open_alerts().empty());
}

TEST(DeviceAlerts, CancelAndPresenterSeeEveryAlert) {
  testenv::Fresh env;
  auto presenter = std::make_shared<RecordingPresenter>();
  device::set_alert_presenter(presenter);
  std::vector<json> heard;
  auto listen = [&](const json& e) { heard.push_back(e); };
  auto a = device::show_alert("A", "first", {"OK"}, listen);
  auto b = device::show_alert("B", "second", {"No", "Yes"}, listen);
  EXPECT_NE(a, b);
  ASSERT_EQ(presenter->shown.size(), 2u);
  EXPECT_EQ(presenter->shown[1].title, "B");
  EXPECT_TRUE(device::cancel_alert(a));
  // From here on new alerts are answered at once with their first button; B is already open and
  // stays so.
  presenter->auto_answer = 1;
  device::show_alert("C", "answered at once", {"Yes", "No"}, listen);
  // An alert without a listener is still answered and closed, and its event goes nowhere.
  device::show_alert("D", "nobody listens", {"OK"}, nullptr);
  next_frame();
  // One event for cancelling A and one for the answer to C. A, C and D were dismissed, which makes
  // three, and B is the one left open.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0]["action"], "cancelled");
  EXPECT_EQ(heard[1]["index"], 1);
  EXPECT_EQ(presenter->dismissed.size(), 3u);
  ASSERT_EQ(device::open_alerts().size(), 1u);
  EXPECT_EQ(device::open_alerts()[0].id, b);
}

TEST(DeviceUrl, OnlyAllowedSchemesOpenAndAreRecorded) {
  testenv::Fresh env;
  struct Case {
    // The scheme is matched without regard to case. A space or line break, a leading dash, or a
    // scheme with nothing after it is refused.
    const char* url;
    bool allowed;
  } cases[] = {{"https://www.mivoka.example/privacy-policy.shtml", true},
               {"http://example.com", true},
               {"HTTPS://EXAMPLE.COM", true},
               {"mailto:parent@example.com?subject=Hi", true},
               {"market://details?id=com.mivoka.quintaro", true},
               {"itms-apps://itunes.apple.com/app/id1", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"https://a.example/x y", false},
               {"https://a.example/\n--help", false},
               {"-https://a", false},
               {"https:", false},
               {"", false}};
  std::vector<std::string> launched;
  // Takes the place of the platform's own launcher, so the test opens nothing.
  device::set_url_launcher([&](const std::string& u) {
    launched.push_back(u);
    return true;
  });
  for (auto& c : cases) EXPECT_EQ(device::open_url(c.url), c.allowed) << c.url;
  // The six allowed rows. Refused ones reach neither this record nor the launcher, and both keep
  // the order of the calls.
  EXPECT_EQ(device::opened_urls().size(), 6u);
  EXPECT_EQ(launched, device::opened_urls());
  EXPECT_TRUE(env.logged("open_url: refused file:///etc/passwd"));
}

TEST(DeviceInfo, CommandLineOptionsSetTheDevice) {
  testenv::Fresh env;
  // A copy to restore at the end, because the options change start-up info that outlives the
  // engine. The checks in between are all EXPECT, which do not return early, so the last line is
  // reached.
  device::Info saved = device::startup_info();
  struct Case {
    const char* name;
    const char* value;
    // An empty message from apply_option means the option was accepted.
    bool ok;
  } cases[] = {{"--platform", "ios", true},       {"--platform", "amiga", false},
               {"--environment", "simulator", true}, {"--environment", "x", false},
               {"--api-level", "19", true},       {"--api-level", "x19", false},
               {"--safe-area", "0,44,21,44", true}, {"--safe-area", "1,2,3", false},
               {"--device-scale", "4", true},     {"--device-scale", "-1", false},
               {"--bundle-id", "com.x", true},    {"--volume", "3", false}};
  // Apart from --volume, a refused value comes after a good one for the same option, so the checks
  // below also show that it changed nothing.
  for (auto& c : cases)
    EXPECT_EQ(device::apply_option(c.name, c.value).empty(), c.ok) << c.name << " " << c.value;
  EXPECT_EQ(device::apply_option("--volume", "3"), "unknown option");
  auto& i = device::info();
  EXPECT_EQ(i.platform_name, "iPhone OS");
  EXPECT_TRUE(device::is_simulator());
  EXPECT_EQ(i.android_api, 19);
  // The four numbers are top, left, bottom and right, so 0,44,21,44 gives 44 on the left and 21 at
  // the bottom.
  EXPECT_DOUBLE_EQ(i.safe_area.left, 44);
  EXPECT_DOUBLE_EQ(i.safe_area.bottom, 21);
  // The content scale is the inverse of the device scale: 1 / 4 = 0.25.
  EXPECT_DOUBLE_EQ(i.content_scale_y, 0.25);
  EXPECT_EQ(i.bundle_id, "com.x");
  engine::Engine::reset(true);
  // Asked for again instead of going through the reference above, which was taken before the
  // reset.
  EXPECT_EQ(device::info().platform, "ios") << "a new engine starts from the start-up info";
  device::startup_info() = saved;
}

TEST(DeviceServices, ExitSystemUiIndicatorAndMemoryAreRecorded) {
  testenv::Fresh env;
  EXPECT_FALSE(device::exit_requested());
  // Raises a flag for the main loop to see; the call itself returns and the test goes on.
  device::request_exit();
  device::set_system_ui("immersiveSticky");
  device::set_status_bar_hidden(true);
  device::set_activity_indicator(true);
  EXPECT_TRUE(device::exit_requested());
  EXPECT_EQ(device::system_ui(), "immersiveSticky");
  EXPECT_TRUE(device::status_bar_hidden());
  EXPECT_TRUE(device::activity_indicator_shown());
  EXPECT_GT(device::memory().process_kb, 0);
}

TEST(DevicePictures, CaptureAndSaveGoThroughTheRendererHooks) {
  testenv::Fresh env;
  EXPECT_FALSE(device::capture_screen()) << "no renderer yet";
  std::vector<std::filesystem::path> written;
  device::set_picture_hooks({
      .capture_screen =
          [&](const std::filesystem::path& f) {
            written.push_back(f);
            return engine::files::write_file(f, "PNG");
          },
      .save_object =
          [&](const std::any& obj, const std::filesystem::path& f) {
            // The object passes through the device layer as std::any, so the hook has to know its
            // type. any_cast throws when the type differs.
            return std::any_cast<int>(obj) == 7 && engine::files::write_file(f, "OBJ");
          },
      .texture_kb = [] { return 128.0; },
      .max_texture_size = [] { return 4096; },
      .max_texture_units = [] { return 8; },
  });
  EXPECT_EQ(device::system_info("maxTextureSize"), "4096");
  EXPECT_EQ(device::system_info("maxTextureUnits"), "8");
  // The hook answers in KB and system_info in bytes: 128 * 1024 = 131072. memory() below keeps the
  // KB.
  EXPECT_EQ(device::system_info("textureMemoryUsed"), "131072");
  auto first = device::capture_screen();
  auto second = device::capture_screen();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, env.docs / "pictures" / "Picture 1.png");
  // A second capture gets a file of its own and does not overwrite the first.
  EXPECT_NE(*first, *second);
  auto saved = device::save_object(std::any(7), "share.png");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->parent_path(), engine::files::temp_dir());
  // The name must be a plain file name: a path upwards is refused, and so is one into a subfolder.
  EXPECT_FALSE(device::save_object(std::any(7), "../share.png"));
  EXPECT_FALSE(device::save_object(std::any(7), "sub/share.png"));
  EXPECT_DOUBLE_EQ(device::memory().texture_kb, 128.0);
}

TEST(DeviceMail, MessageAndAttachmentBecomeOneFile) {
  testenv::Fresh env;
  auto pic = engine::files::temp_dir() / "shot.png";
  engine::files::write_file(pic, "hello picture");
  auto file = device::compose_mail({{"a@example.com"}, "Look\r\nBcc: x@evil", "Body text", pic});
  ASSERT_TRUE(file);
  auto text = engine::files::read_file(*file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("To: a@example.com\r\n"), std::string::npos);
  // The carriage return and the line feed each become a space, hence the two spaces. Left in, they
  // would turn the rest of the subject into a header line of its own.
  EXPECT_NE(text->find("Subject: Look  Bcc: x@evil\r\n"), std::string::npos)
      << "a line break in a header value starts no new header";
  EXPECT_NE(text->find("Body text"), std::string::npos);
  EXPECT_NE(text->find("filename=\"shot.png\""), std::string::npos);
  // The attachment's 13 bytes in base64: four groups of three and one byte over, which gives the
  // two padding signs.
  EXPECT_NE(text->find("aGVsbG8gcGljdHVyZQ=="), std::string::npos);
  // A missing attachment fails the whole message, so the count of composed mails stays at one.
  EXPECT_FALSE(device::compose_mail({{}, "s", "b", engine::files::temp_dir() / "missing.png"}));
  EXPECT_EQ(device::composed_mails().size(), 1u);
}

TEST(DeviceNotifications, ScheduleCancelAndBadgeAreKeptInTheFile) {
  testenv::Fresh env;
  // The first argument is the delay in seconds. Shifting the clock by 120 below passes the
  // notification due at 60 and leaves the one due at 3600.
  auto a = device::schedule_notification(3600, {{"alert", "Come back!"}, {"badge", 1}});
  auto b = device::schedule_notification(60, {{"alert", "Soon"}});
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  // A negative delay is refused, and so are options that are not a JSON object. Neither adds a
  // pending entry.
  EXPECT_FALSE(device::schedule_notification(-1, json::object()));
  EXPECT_FALSE(device::schedule_notification(10, "text"));
  EXPECT_EQ(device::pending_notifications().size(), 2u);
  // No frame runs here, so what is due has to be worked out from the wall time when the list is
  // read.
  engine::engine().manual_clock()->shift_epoch(120);
  ASSERT_EQ(device::pending_notifications().size(), 1u) << "a due notification is no longer pending";
  EXPECT_EQ(device::pending_notifications()[0]["options"]["alert"], "Come back!");
  device::set_badge(3);
  // The new engine shares no state with the old one except the file, so the badge has to come from
  // there.
  engine::Engine::reset(true);
  EXPECT_EQ(device::badge(), 3) << "kept in the documents folder";
  device::cancel_notifications();
  EXPECT_TRUE(device::pending_notifications().empty());
  // Cancelling empties the list but leaves the file in place.
  EXPECT_TRUE(engine::files::exists(env.docs / device::kLocalNotificationsFile));
}

TEST(DeviceNotifications, DamagedFileEntriesAndIdsAreRepaired) {
  // Each row: the file as found, the id the next schedule gets, the badge read.
  struct Case {
    const char* file;
    // A usable next_id is kept; otherwise numbering goes on above the highest valid pending id. In
    // the second row next_id is the largest int64 and leaves no room to count on, so id 7 gives 8.
    // With no valid id either, as in the last two rows, it starts at 1.
    int64_t next;
    // A badge that is fractional or does not fit an int reads as 0.
    int badge;
  } cases[] = {
      {R"({"next_id": 5, "badge": 2, "pending": [3, "x", null, [], {"id": 4}]})", 5, 2},
      {R"({"next_id": 9223372036854775807, "pending": [{"id": 7}]})", 8, 0},
      {R"({"next_id": 1e300, "badge": 1e10, "pending": [{"id": 2}]})", 3, 0},
      {R"({"next_id": -3, "badge": 2.5, "pending": [{"id": 1e99}, {"id": "6"}]})", 1, 0},
      {R"({"next_id": "7", "badge": 4294967296, "pending": {"id": 3}})", 1, 0},
  };
  for (const auto& c : cases) {
    // A new environment for each row, so no file or state from the row before is left when this
    // one is written.
    testenv::Fresh env;
    auto path = env.docs / device::kLocalNotificationsFile;
    ASSERT_TRUE(engine::files::write_file(path, c.file));
    EXPECT_EQ(device::badge(), c.badge) << c.file;
    // Entries such as {"id": 4} count for the numbering but are not listed as pending.
    EXPECT_EQ(device::pending_notifications().size(), 0u) << c.file;
    EXPECT_EQ(device::schedule_notification(60, json::object()), c.next) << c.file;
    // Just the new notification is listed, so the damaged entries do not come back once the file
    // has been written again.
    EXPECT_EQ(device::pending_notifications().size(), 1u) << c.file;
  }
}

}  // namespace
