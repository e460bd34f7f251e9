// Where a provider's messages for the operator go: providers never print. The entry point
// says where (standard error, one line each, "vantolu: " before it); until it does, and in
// tests that set nothing, messages go nowhere. A message is one line without the program's
// name. Safe to call from any thread, the sources' own included.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace stream {

class Reporter {
 public:
  using Report = std::function<void(const std::string& message)>;

  void SetReport(Report report) {
    std::lock_guard lock(m_mutex);
    m_report = std::move(report);
  }

  void operator()(const std::string& message) const {
    std::lock_guard lock(m_mutex);
    if (m_report) {
      m_report(message);
    }
  }

 private:
  mutable std::mutex m_mutex;
  Report m_report;
};

}  // namespace stream
