// Reads one application's accessible tree over the AT-SPI bus, the way a screen reader
// such as Orca does, and prints it: one line per visible node,
// "depth<TAB>role<TAB>flags<TAB>actions<TAB>name", where flags holds "e" for a node that
// takes typed text and actions are the names of the actions it offers, in its order,
// joined by commas. Given an action and a name, it does that action (as a screen reader's activate
// command does "Press") on the visible node of that name that offers it, instead.
// It runs as a process of its own because an application that reads itself over the
// bus from its own main thread would wait on itself.
//
//   tovra_atspi_reader <pid> [<timeout ms> [<action> <name>]]
//
// Exit status: 0 with the tree printed or the action done, 2 when the application never
// appeared on the bus before the timeout, 3 when no visible node of that name offers
// the action, 4 when the application answered that the action failed, 1 on bad
// arguments.

#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kMaxDepth = 200;

// Names are printed on one line whatever they hold.
std::string oneLine(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) {
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  }
  return out;
}

// The names of the actions the node offers, in its order, joined by commas.
std::string actionNames(AtspiAccessible* node) {
  AtspiAction* actions = atspi_accessible_get_action_iface(node);
  if (!actions) return "";
  GError* error = nullptr;
  const int count = atspi_action_get_n_actions(actions, &error);
  g_clear_error(&error);
  std::string names;
  for (int i = 0; i < count; ++i) {
    gchar* name = atspi_action_get_action_name(actions, i, &error);
    g_clear_error(&error);
    if (i > 0) names += ',';
    names += oneLine(name);
    g_free(name);
  }
  g_object_unref(actions);
  return names;
}

void print(AtspiAccessible* node, int depth) {
  if (!node || depth > kMaxDepth) return;
  AtspiStateSet* states = atspi_accessible_get_state_set(node);
  if (!states) return;
  const bool visible = atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
  const bool editable = atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
  g_object_unref(states);
  if (!visible) return;
  GError* error = nullptr;
  gchar* role = atspi_accessible_get_role_name(node, &error);
  g_clear_error(&error);
  gchar* name = atspi_accessible_get_name(node, &error);
  g_clear_error(&error);
  std::printf("%d\t%s\t%s\t%s\t%s\n", depth, oneLine(role).c_str(), editable ? "e" : "",
              actionNames(node).c_str(), oneLine(name).c_str());
  g_free(role);
  g_free(name);
  const int count = atspi_accessible_get_child_count(node, &error);
  g_clear_error(&error);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
    g_clear_error(&error);
    if (!child) continue;
    print(child, depth + 1);
    g_object_unref(child);
  }
}

bool visibleNode(AtspiAccessible* node) {
  AtspiStateSet* states = atspi_accessible_get_state_set(node);
  if (!states) return false;
  const bool visible = atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
  g_object_unref(states);
  return visible;
}

// The index of the named action among the node's actions, or -1.
int actionIndex(AtspiAccessible* node, const std::string& action) {
  AtspiAction* actions = atspi_accessible_get_action_iface(node);
  if (!actions) return -1;
  GError* error = nullptr;
  const int count = atspi_action_get_n_actions(actions, &error);
  g_clear_error(&error);
  int found = -1;
  for (int i = 0; i < count && found < 0; ++i) {
    gchar* name = atspi_action_get_action_name(actions, i, &error);
    g_clear_error(&error);
    if (name && action == name) found = i;
    g_free(name);
  }
  g_object_unref(actions);
  return found;
}

// The first visible node, depth first, named `name` that offers `action`.
AtspiAccessible* findActionable(AtspiAccessible* node, const std::string& name, const std::string& action,
                                int depth) {
  if (!node || depth > kMaxDepth || !visibleNode(node)) return nullptr;
  GError* error = nullptr;
  gchar* own = atspi_accessible_get_name(node, &error);
  g_clear_error(&error);
  const bool named = own && name == own;
  g_free(own);
  if (named && actionIndex(node, action) >= 0) return static_cast<AtspiAccessible*>(g_object_ref(node));
  const int count = atspi_accessible_get_child_count(node, &error);
  g_clear_error(&error);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
    g_clear_error(&error);
    if (!child) continue;
    AtspiAccessible* found = findActionable(child, name, action, depth + 1);
    g_object_unref(child);
    if (found) return found;
  }
  return nullptr;
}

int doAction(AtspiAccessible* app, const std::string& action, const std::string& name) {
  AtspiAccessible* node = findActionable(app, name, action, 0);
  if (!node) {
    std::fprintf(stderr, "no visible node \"%s\" offers \"%s\"\n", name.c_str(), action.c_str());
    return 3;
  }
  AtspiAction* actions = atspi_accessible_get_action_iface(node);
  GError* error = nullptr;
  const gboolean done = atspi_action_do_action(actions, actionIndex(node, action), &error);
  if (error) std::fprintf(stderr, "%s\n", error->message);
  g_clear_error(&error);
  g_object_unref(actions);
  g_object_unref(node);
  return done ? 0 : 4;
}

AtspiAccessible* findApplication(int pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return nullptr;
  GError* error = nullptr;
  AtspiAccessible* found = nullptr;
  const int count = atspi_accessible_get_child_count(desktop, &error);
  g_clear_error(&error);
  for (int i = 0; i < count && !found; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    g_clear_error(&error);
    if (!app) continue;
    if (int(atspi_accessible_get_process_id(app, &error)) == pid) {
      found = app;
    } else {
      g_object_unref(app);
    }
    g_clear_error(&error);
  }
  g_object_unref(desktop);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <pid> [<timeout ms>]\n", argv[0]);
    return 1;
  }
  const int pid = std::atoi(argv[1]);
  const int timeoutMs = argc > 2 ? std::atoi(argv[2]) : 20000;
  if (pid <= 0 || timeoutMs <= 0 || argc == 4 || argc > 5) return 1;
  if (atspi_init() < 0) return 2;
  // Each call to the application is bounded too: a stuck application fails the read.
  atspi_set_timeout(timeoutMs, timeoutMs);
  // The application registers on the bus once it has started; poll for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  AtspiAccessible* app = nullptr;
  while (!(app = findApplication(pid))) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "no application with process id %d on the accessibility bus\n", pid);
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  int status = 0;
  if (argc == 5) {
    status = doAction(app, argv[3], argv[4]);
  } else {
    print(app, 0);
  }
  g_object_unref(app);
  std::fflush(stdout);
  return status;
}
