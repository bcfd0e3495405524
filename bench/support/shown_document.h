// The game's document for a benchmark that runs inside the real application: the document made
// and its view shown, as the program's own document does; a benchmark derives from it and does its
// work in Step, usually after running its start script to the end.
#pragma once
#include <memory>

#include "frame/exceptions.h"
#include "frame/view.h"
#include "frame/win_app.h"
#include "platform/win_constants.h"
#include "script/document.h"

class ShownDocument : public IAppDocument {
 public:
  ShownDocument() {
    try {
      document_->Create();
    } catch (const CString& failure) {
      throw CExecException(failure.GetText());
    }
    if (CTalvirView* view = FindView()) view->Show(SW_SHOW);
  }

  bool TestSystemFlags(uint32_t bits) override { return document_->TestSystemFlags(bits); }
  CEventManager* GetEventManager() override { return document_->GetEventManager(); }

 protected:
  // Steps the start script until it ends or the program is ending.
  void RunStartScript() {
    while (document_->Step() != 0 && !GetApp()->IsEndSeen()) {
    }
  }

  std::unique_ptr<CTalvirDoc> document_ = std::make_unique<CTalvirDoc>();
};
