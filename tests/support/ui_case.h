#pragma once

#include "support/app_fixture.h"
#include "support/scripted_prompts.h"

#include <QObject>
#include <memory>

namespace pos::test {

// The frame of a screen test. Before each test function a fresh application folder with a prepared
// database (TempApp) is made and scripted prompts are installed; after it the prompts go first, then the
// folder, and the application's style sheet is cleared so that a look one test applied does not reach
// the next. A test class derives from UiCase, or from UiCaseWith<ItsPrompts> for prompts that record
// more, and puts its own per-test work in set_up() and tear_down(), which run inside that span. It
// declares no init() or cleanup() slot of its own: that would hide these.
class UiCase : public QObject {
    Q_OBJECT
public:
    UiCase();
    ~UiCase() override;

protected:
    TempApp& app();
    ScriptedPrompts& prompts();
    // Gives up this test's folder and starts another, prepared or left empty, for the rest of the test.
    TempApp& fresh_app(bool prepare);

    virtual void set_up() { }
    virtual void tear_down() { }
    virtual std::unique_ptr<ScriptedPrompts> make_prompts();

private Q_SLOTS:
    void init();
    void cleanup();

private:
    std::unique_ptr<TempApp> app_;
    std::unique_ptr<ScriptedPrompts> prompts_;
};

// A UiCase whose prompts are a ScriptedPrompts subclass P, reached as P through prompts().
template <class P> class UiCaseWith : public UiCase {
protected:
    P& prompts() { return static_cast<P&>(UiCase::prompts()); }
    std::unique_ptr<ScriptedPrompts> make_prompts() override { return std::make_unique<P>(); }
};

} // namespace pos::test
