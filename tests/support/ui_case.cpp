#include "support/ui_case.h"

#include <QApplication>

namespace pos::test {

UiCase::UiCase() = default;
UiCase::~UiCase() = default;

std::unique_ptr<ScriptedPrompts> UiCase::make_prompts()
{
    return std::make_unique<ScriptedPrompts>();
}

TempApp& UiCase::fresh_app(bool prepare)
{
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
