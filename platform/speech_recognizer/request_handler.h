#pragma once
// The engine's JSON protocol: one request object in, one reply object out.

#include <string>

namespace tovra::speech {

// Never throws; every failure becomes a reply with a "message".
std::string handleRequest(const char* requestJson);

}  // namespace tovra::speech
