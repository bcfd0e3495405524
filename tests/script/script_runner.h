// A document that really runs scripts: a script call stack for function calls and returns,
// nested runs to a script's end, and a recording font that keeps every text run it is given and
// moves the pen by the run's bytes. Programs are assembled from source text.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_script_document.h"
#include "mesasm/assembler.h"

class RunningDocument : public FakeScriptDocument {
 public:
  // The assembled program as a script named "test.mes"; null (and a test failure) when it does
  // not assemble.
  CScript* Load(const std::string& source, const std::string& name = "test.mes") {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!mesasm::Assemble(source, &bytes, &error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    scripts.push_back(std::make_unique<CScript>());
    scripts.back()->LoadBytes(std::move(bytes), name);
    return scripts.back().get();
  }

  // Steps the script until the outermost script ends (true), a kRestoreScriptStack (true), or the
  // step limit (false). Each step runs up to `batch` instructions.
  bool Run(CScript* script, int maxSteps = 100000) {
    currentScript = script;
    for (int i = 0; i < maxSteps; ++i) {
      try {
        engine.Run(currentScript, batch);
      } catch (const tagDOCUMENT_CODE& code) {
        if (code.code == tagDOCUMENT_CODE::kRestoreScriptStack) return true;
        if (code.code == tagDOCUMENT_CODE::kReturnFromFunction && !frames.empty()) frames.pop_back();
        if (returns_.empty()) return true;
        currentScript = returns_.back().first;
        currentScript->SetPos(returns_.back().second);
        returns_.pop_back();
      }
    }
    return false;
  }

  bool CallScript(CScript* script) override {
    FakeScriptDocument::CallScript(currentScript);
    returns_.emplace_back(currentScript, currentScript->GetPos());
    currentScript = script;
    return true;
  }

  void RunScriptToEnd(CScript* script) override {
    FakeScriptDocument::RunScriptToEnd(script);
    for (int i = 0; i < 100000; ++i) {
      try {
        engine.Step(script);
      } catch (const tagDOCUMENT_CODE& code) {
        if (code.code == tagDOCUMENT_CODE::kEndScript) return;
        throw;
      }
    }
    ADD_FAILURE() << "a nested run did not end";
  }

  // The recording font: two-byte characters move the pen by two advances, others by one.
  void DrawTextRun(TextRun& run) override {
    FakeScriptDocument::DrawTextRun(run);
    runs.push_back(run);
    run.penX += static_cast<int32_t>(run.text.size()) * run.advance;
  }

  std::vector<std::unique_ptr<CScript>> scripts;
  std::vector<TextRun> runs;
  // The most instructions a step of Run runs; nested runs go one at a time, as the document's do.
  uint64_t batch = 1;

 private:
  std::vector<std::pair<CScript*, uint32_t>> returns_;
};
