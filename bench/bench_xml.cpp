// Look-up speed of configuration values: CXMLDocument::GetInt over every key of a 300-key
// document, against a plain std::map<std::string, int> look-up of the same keys as the baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame/xml_document.h"
#include "support/comparisons.h"

namespace {

constexpr int kSections = 20;
constexpr int kKeysPerSection = 15;  // 300 keys

// The keys, the plain map and the parsed document describe the same 300 values, so both benchmarks
// look up identical strings in the same order.
struct Fixture {
  std::vector<std::string> keys;
  std::map<std::string, int> baseline;
  std::unique_ptr<CXMLDocument> document;

  Fixture() {
    std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n<Config>\n";
    for (int s = 0; s < kSections; ++s) {
      const std::string section = "Section" + std::to_string(s);
      text += "\t<" + section + ">\n";
      for (int k = 0; k < kKeysPerSection; ++k) {
        const std::string key = "Key" + std::to_string(k);
        // No two keys share a value, since k stays below 1000: section 3, key 7 holds 3007.
        const int value = s * 1000 + k;
        text += "\t\t<" + key + ">" + std::to_string(value) + "</" + key + ">\n";
        keys.push_back("/Config/" + section + "/" + key);
        baseline.emplace(keys.back(), value);
      }
      text += "\t</" + section + ">\n";
    }
    text += "</Config>\n";

    const auto path = std::filesystem::temp_directory_path() / ("bench_xml_" + std::to_string(::getpid()) + ".xml");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and closed before Load reads the file.
    std::ofstream(path, std::ios::binary) << text;
    document = std::make_unique<CXMLDocument>(path.string());
    // The result is kept first so that the temporary file is removed whether or not the document
    // loaded.
    const bool loaded = document->Load() == 1;
    std::filesystem::remove(path);
    // The last key is the probe: /Config/Section19/Key14 must give 19014. The fallback -1 cannot
    // pass for a value, as every generated value is zero or more.
    if (!loaded || document->GetInt(keys.back(), -1) != baseline.at(keys.back())) {
      std::fprintf(stderr, "bench_xml: the generated document did not load\n");
      std::abort();
    }
  }
};

// Both benchmarks call this ahead of their timed loops, which keeps the building of the document
// out of the measurement.
Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_XmlGetInt(benchmark::State& state) {
  Fixture& data = Data();
  for (auto _ : state) {
    for (const std::string& key : data.keys) benchmark::DoNotOptimize(data.document->GetInt(key, -1));
  }
  // One iteration is a pass over all keys, so the items rate counts single look-ups.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.keys.size()));
}
BENCHMARK(BM_XmlGetInt);

void BM_BaselineMapLookUp(benchmark::State& state) {
  Fixture& data = Data();
  for (auto _ : state) {
    for (const std::string& key : data.keys) {
      const auto found = data.baseline.find(key);
      benchmark::DoNotOptimize(found == data.baseline.end() ? -1 : found->second);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.keys.size()));
}
BENCHMARK(BM_BaselineMapLookUp);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv, {bench::ForInformation("BM_XmlGetInt", "BM_BaselineMapLookUp")});
}
