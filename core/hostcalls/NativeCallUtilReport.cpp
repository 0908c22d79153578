// The analytics report forms of NativeCallUtil: the parameter strings the host's "reportEvent"
// receives.

#include "core/util/CommonUtil.h"
#include "core/boot/Debug.h"
#include "core/hostcalls/NativeCallUtil.h"

namespace pellumo {

namespace {

// Opens every parameter string, so it carries no leading "&"; the forms below put one before each
// pair they append.
std::string TypeParam(ReportEventType type) { return "type=" + CommonUtil::ToDescription(type); }

}  // namespace

void NativeCallUtil::ReportEvent(Category category, EventName eventName, ReportEventType type) {
  const std::string c = CommonUtil::ToDescription(category);
  const std::string e = CommonUtil::ToDescription(eventName);
  const std::string param = TypeParam(type);
  Debug::Log("ReportEvent category>>>>>>" + c + " eventName:" + e + " param:" + param);
  // The arguments are strings here, so this resolves to the three-text overload that calls the
  // host and does not recurse.
  ReportEvent(c, e, param);
}

void NativeCallUtil::ReportEvent(Category category, EventName eventName, ReportEventType type, WayType way,
                                 std::optional<ReportValue> id) {
  std::string param = TypeParam(type) + "&way=" + CommonUtil::ToDescription(way);
  // Tests whether an id was given, not its value: an id of 0 still appends "&id=0", while nullopt
  // leaves the key out.
  if (id) param += "&id=" + id->Text();
  ReportEvent(CommonUtil::ToDescription(category), CommonUtil::ToDescription(eventName), param);
}

void NativeCallUtil::ReportEvent(Category category, EventName eventName, ReportEventType type, std::string_view way) {
  // The copy to std::string is needed because operator+ does not join a std::string with a
  // string_view in the language versions before C++26.
  ReportEvent(CommonUtil::ToDescription(category), CommonUtil::ToDescription(eventName),
              TypeParam(type) + "&way=" + std::string(way));
}

void NativeCallUtil::ReportEvent(Category category, EventName eventName, ReportEventType type, ReportValue value) {
  // A value of 2.5 ends the string with "&value=2.5"; the formatting is left to ReportValue::Text.
  ReportEvent(CommonUtil::ToDescription(category), CommonUtil::ToDescription(eventName),
              TypeParam(type) + "&value=" + value.Text());
}

void NativeCallUtil::ReportEvent(Category category, EventName eventName, ReportEventType type, AttrType attr,
                                 AdName adName, bool isCache, std::string_view platform) {
  // The cache flag travels under the key "way", as "1" for a cached ad and "0" otherwise, and the
  // ad's text under "id".
  const std::string param = TypeParam(type) + "&attr=" + CommonUtil::ToDescription(attr) +
                            "&id=" + CommonUtil::ToDescription(adName) + "&way=" + (isCache ? "1" : "0") +
                            "&platform=" + std::string(platform);
  ReportEvent(CommonUtil::ToDescription(category), CommonUtil::ToDescription(eventName), param);
  // Attribution goes out after the analytics report and for this event alone; other event names
  // stop at the report.
  if (eventName == EventName::ga_ad) SendAttribution("ga_ad");
}

}  // namespace pellumo
