/*
 * Builds and takes down what app() and prompts() hand out; each of the two aborts through qFatal
 * when its object does not exist.
 */
#include "support/ui_case.h"

#include <QApplication>

namespace pos::test {

UiCase::UiCase() = default;
UiCase::~UiCase() = default;

// Reached outside a test function, or from a class whose own init() hid this one's.
[[noreturn]] static void no_test_frame()
{
    qFatal("UiCase: no application folder; is init() or cleanup() declared again in the test class?");
}

TempApp& UiCase::app()
{
    if (!app_) no_test_frame();
    return *app_;
}

ScriptedPrompts& UiCase::prompts()
{
    if (!prompts_) no_test_frame();
    return *prompts_;
}

std::unique_ptr<ScriptedPrompts> UiCase::make_prompts()
{
    return std::make_unique<ScriptedPrompts>();
}

TempApp& UiCase::fresh_app(bool prepare)
{
    // Dropped first on purpose: assigning alone would construct the new TempApp while the old one
    // still existed, and destroy the old one last.
    app_.reset();
    app_ = std::make_unique<TempApp>(prepare);
    return *app_;
}

void UiCase::init()
{
    app_ = std::make_unique<TempApp>();
    prompts_ = make_prompts();
    set_up();
}

void UiCase::cleanup()
{
    tear_down();
    prompts_.reset();
    app_.reset();
    qApp->setStyleSheet(QString());
}

} // namespace pos::test
