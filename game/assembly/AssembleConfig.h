#pragma once
// The walk of the gun assembly, read from the assemble file that "brasketh.xml" names: the scene
// file of the exploding preview, then the scene file of each assembly step, in order.
//
// The file is a property-list dictionary with "preview_layer" (text) and "assemble_layer" (an
// array of dictionaries, each with a "name"). What loading keeps and what it leaves out, each fault
// one log line naming the file:
// - a missing, unreadable or empty file, or one without either key: no configuration;
// - an entry that is not a dictionary, is empty or has no "name": skipped, the others keep order;
// - no usable entry at all: no configuration.
#include <memory>
#include <string>
#include <vector>

class AssembleConfig {
  public:
    // A configuration read from the file, or null when it cannot be used. The caller owns it.
    static std::unique_ptr<AssembleConfig> initConfig(const char* file);
    bool init(const char* file);

    AssembleConfig() = default;
    virtual ~AssembleConfig() = default;
    AssembleConfig(const AssembleConfig&) = delete;
    AssembleConfig& operator=(const AssembleConfig&) = delete;

    virtual std::string getPreview() const { return preview; }
    virtual void setPreview(std::string file) { preview = std::move(file); }
    // The step files, in the order of the walk; null until a configuration has been read.
    virtual const std::vector<std::string>* getStep() const { return steps.get(); }
    virtual void setStep(std::unique_ptr<std::vector<std::string>> files) { steps = std::move(files); }

    // Whether a step is left to hand out.
    bool hasMoreStep() const;
    // The next step's scene file, owned by this configuration, or null after the last step.
    const char* getNextStep();
    // The steps handed out so far: right after getNextStep(), the 1-based number of that step.
    int getCurStepIndex() const { return curStepIndex; }

  private:
    std::string preview;
    std::unique_ptr<std::vector<std::string>> steps;
    int curStepIndex = 0;
};
