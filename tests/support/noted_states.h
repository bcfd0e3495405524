// The states the program notes for the end-to-end tests (platform/frame_record.h), caught in a
// record of the test's own while the object lives.
#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_record.h"
#include "support/test_support.h"

class NotedStates {
 public:
  NotedStates() : record_(platform::OpenFrameRecord(Path().c_str(), nullptr)) {
    platform::SetActiveFrameRecordForTests(record_.get());
  }
  ~NotedStates() { platform::SetActiveFrameRecordForTests(nullptr); }
  NotedStates(const NotedStates&) = delete;
  NotedStates& operator=(const NotedStates&) = delete;

  // The details noted so far with the state `name`, in order.
  std::vector<std::string> Details(const std::string& name) const {
    std::ifstream in(Path());
    std::vector<std::string> details;
    const std::string prefix = "state " + name;
    for (std::string line; std::getline(in, line);) {
      if (line == prefix) details.emplace_back();
      if (line.rfind(prefix + " ", 0) == 0) details.push_back(line.substr(prefix.size() + 1));
    }
    return details;
  }

 private:
  std::string Path() const { return folder_ / "states.txt"; }

  TempFolder folder_;
  std::unique_ptr<platform::FrameRecord> record_;
};
