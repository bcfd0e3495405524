// A real document on a generated game, for the targets that feed scripts and saved state: the
// game's archives are written once into the host's game folder by the project's own writers
// (scripts assembled by mesasm, pictures encoded as .akb, members packed with LZSS), and every
// input gets a new application object, drawing object (on the fake render system) and document,
// with the engine's script libraries registered as the program registers them.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CScript;
class CTalvirDoc;

namespace fuzz {

// What one input may run: document steps (each up to CTalvirDoc::kInstructionsPerStep
// instructions) and wall-clock time, after which every waiting loop of the engine ends.
constexpr int kMaxDocumentSteps = 64;
constexpr std::chrono::milliseconds kDocumentBudget{100};

// Members of the generated game that inputs and seeds may name.
inline constexpr const char* kStartScript = "start.mes";  // ends at once
inline constexpr const char* kSubScript = "sub.mes";      // text, a restore point, a choice, a function
inline constexpr const char* kPicture = "pic.akb";        // a full 64 x 48 picture
inline constexpr const char* kDifference = "diff.akb";    // a difference over pic.akb
inline constexpr const char* kAreaFile = "button.area";   // in the data archive

// Writes the generated game's archives into the host's game folder and registers the script
// libraries, once per process.
void MakeGameFiles();

// A compiled script from mesasm source; aborts (a fault of the target) when it does not assemble.
std::vector<uint8_t> AssembleScript(const std::string& source);

class DocumentSession {
 public:
  // Starts the input (Host::BeginInput) and makes the drawing object and the document; the
  // input's time given counts from then.
  explicit DocumentSession(std::chrono::milliseconds budget = kDocumentBudget);
  ~DocumentSession();
  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;

  CTalvirDoc& Document() { return *document_; }

  // Makes the script (a whole .mes file) the main script and steps the document as the main
  // loop does, until it ends, kMaxDocumentSteps or the input's time. A script the engine refuses
  // ends the run as a fatal error ends the program.
  void Play(const std::vector<uint8_t>& script, const std::string& name);

 private:
  std::unique_ptr<CTalvirDoc> document_;
};

}  // namespace fuzz
