// Reads one application's accessible tree over the AT-SPI bus, the way a screen reader
// such as Orca does, and prints it: one line per visible node,
// "depth<TAB>role<TAB>flags<TAB>name", where flags holds "e" for a node that takes typed
// text.
// It runs as a process of its own because an application that reads itself over the
// bus from its own main thread would wait on itself.
//
//   tovra_atspi_reader <pid> [<timeout ms>]
//
// Exit status: 0 with the tree printed, 2 when the application never appeared on the
// bus before the timeout, 1 on bad arguments.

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
  std::printf("%d\t%s\t%s\t%s\n", depth, oneLine(role).c_str(), editable ? "e" : "", oneLine(name).c_str());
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
  if (pid <= 0 || timeoutMs <= 0) return 1;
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
  print(app, 0);
  g_object_unref(app);
  std::fflush(stdout);
  return 0;
}
