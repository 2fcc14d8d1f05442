#pragma once

#include "platform/hotkeys/hotkeydispatcher.h"

#include <QList>
#include <memory>
#include <vector>

// Watches every action on a dispatcher, as the windows' hotkey controls
// would, and records the presses that reach them in order. Stops watching
// when it goes.
class PressRecorder
{
public:
    explicit PressRecorder(HotkeyDispatcher &dispatcher) : m_dispatcher(dispatcher)
    {
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            m_watches.push_back(std::make_unique<Watch>(info.action, presses));
            m_dispatcher.watch(m_watches.back().get());
        }
    }
    ~PressRecorder()
    {
        for (const auto &watch : m_watches)
            m_dispatcher.unwatch(watch.get());
    }
    PressRecorder(const PressRecorder &) = delete;
    PressRecorder &operator=(const PressRecorder &) = delete;

    QList<HotkeyAction> presses;

private:
    class Watch final : public HotkeyWatch
    {
    public:
        Watch(HotkeyAction action, QList<HotkeyAction> &presses)
            : m_action(action), m_presses(presses)
        {}
        HotkeyAction action() const override { return m_action; }
        void keyPressed() override { m_presses.append(m_action); }

    private:
        HotkeyAction m_action;
        QList<HotkeyAction> &m_presses;
    };

    HotkeyDispatcher &m_dispatcher;
    std::vector<std::unique_ptr<Watch>> m_watches;
};
