/*
 * Turns script text into one callback per dialog id and builds the in-memory view that runs it.
 * ParseDialogScripts splits the text on ';' into dialogs and each dialog on ',' into actions. It
 * checks every dialog and control id against the dialog table and captures the parsed actions in a
 * callback. Perform later applies each action through the FakeDialogView's user methods.
 * MakeScriptedDialogView reads and parses the text anew for each dialog it makes, then hands that
 * dialog's callback, or null, to the view.
 */
#include "platform/ui/dialog_script.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/log.h"
#include "platform/seams.h"

namespace sw::ui {
namespace {

// Only spaces are trimmed, not tabs. from_chars takes a leading '-' but not '+', and the end check
// rejects trailing text, so "12x" fails.
bool ParseInt(std::string_view s, int* out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Empty pieces are kept: "a;;b" gives "a", "", "b", and an empty string gives one empty piece.
// Callers skip blank pieces.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

struct Action {
  enum Kind { kClick, kChoose, kEnter, kClose } kind;
  int id = 0, value = 0;
};

void Perform(FakeDialogView& d, const Action& a) {
  bool done = true;
  switch (a.kind) {
    case Action::kClick: done = d.Click(a.id); break;
    case Action::kEnter: d.PressEnter(); break;
    case Action::kClose: d.Close(); break;
    case Action::kChoose:
      // IndexOf cannot return -1 here, because the parser rejected any click or choose action
      // whose id the dialog lacks.
      switch (d.Template().controls[d.Template().IndexOf(a.id)].kind) {
        case ControlKind::kComboList: done = d.SelectComboItem(a.id, a.value); break;
        case ControlKind::kTabs: done = d.SelectTab(a.id, a.value); break;
        case ControlKind::kTrackbar: done = d.MoveTrackbar(a.id, a.value); break;
        default: done = false;
      }
      break;
  }
  // A refused action is only logged, and the script goes on with the next action.
  if (!done)
    sw::Log(sw::LogLevel::kWarning, "dialog %d: control %d cannot take the scripted action",
                 d.Template().id, a.id);
}

}  // namespace

std::optional<std::map<int, FakeDialogView::Script>> ParseDialogScripts(std::string_view text,
                                                                        std::string* error) {
  std::map<int, FakeDialogView::Script> scripts;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  for (std::string_view entry : Split(text, ';')) {
    // Blank entries, such as the piece after a trailing ';', are skipped.
    if (entry.find_first_not_of(' ') == std::string_view::npos) continue;
    size_t colon = entry.find(':');
    int dialogId = 0;
    if (colon == std::string_view::npos || !ParseInt(entry.substr(0, colon), &dialogId))
      return fail("\"" + std::string(entry) + "\" does not start with a dialog id and ':'");
    const DialogTemplate* dialog = FindDialogTemplate(dialogId);
    if (!dialog) return fail("there is no dialog " + std::to_string(dialogId));
    std::vector<Action> actions;
    for (std::string_view item : Split(entry.substr(colon + 1), ',')) {
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      if (item.empty()) continue;
      // A bare number is a click. "enter" and "close" are matched before '=' and before numbers.
      Action a{Action::kClick};
      size_t eq = item.find('=');
      if (item == "enter") {
        a.kind = Action::kEnter;
      } else if (item == "close") {
        a.kind = Action::kClose;
      } else if (eq != std::string_view::npos) {
        a.kind = Action::kChoose;
        if (!ParseInt(item.substr(0, eq), &a.id) || !ParseInt(item.substr(eq + 1), &a.value))
          return fail("\"" + std::string(item) + "\" is not <control id>=<number>");
      } else if (!ParseInt(item, &a.id)) {
        return fail("\"" + std::string(item) + "\" is not a control id, enter or close");
      }
      if ((a.kind == Action::kClick || a.kind == Action::kChoose) && dialog->IndexOf(a.id) < 0)
        return fail("dialog " + std::to_string(dialogId) + " has no control " + std::to_string(a.id));
      actions.push_back(a);
    }
    // A repeated dialog id replaces its earlier script. The actions are copied into the callback,
    // which stops as soon as an earlier action has ended the dialog.
    scripts[dialogId] = [actions](FakeDialogView& d) {
      for (const Action& a : actions) {
        if (d.ended()) return;
        Perform(d, a);
      }
    };
  }
  return scripts;
}

std::unique_ptr<DialogView> MakeScriptedDialogView(const DialogTemplate& dialog,
                                                   DialogEvents& events) {
  const auto text = sw::seams::DialogScript();
  if (!text) return nullptr;
  std::string error;
  auto scripts = ParseDialogScripts(*text, &error);
  if (!scripts) {
    sw::Log(sw::LogLevel::kError, "SCENEWEAVER_DIALOGS: %s; the dialog is closed", error.c_str());
    // Bad text yields an empty map, so no dialog gets a script.
    scripts.emplace();
  }
  auto it = scripts->find(dialog.id);
  // Null means the dialog has no script.
  FakeDialogView::Script script = it == scripts->end() ? nullptr : it->second;
  return std::make_unique<FakeDialogView>(dialog, events, std::move(script));
}

}  // namespace sw::ui
