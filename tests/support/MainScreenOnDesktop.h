#pragma once

#include "MainComponentTestAccess.h"

#include <gtest/gtest.h>

namespace brevicue::test
{
/** The main screen in a real window: the framework builds accessibility handlers and moves the
    keyboard focus only for components that are on the desktop, and the field being typed in then
    holds the focus as it does for the user. */
class MainScreenOnDesktop : public ::testing::Test
{
protected:
    MainComponent component;
    MainComponentTestAccess access { component };

    void SetUp() override
    {
        allowDesktopWindowsWithoutAWindowManager();
        component.addToDesktop (0);
        component.setVisible (true);
        pumpMessageLoop (50);
    }

    void TearDown() override { component.removeFromDesktop(); }
};
} // namespace brevicue::test
