#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
// The model tests need a message manager for change notifications, and nothing of the GUI: this
// binary runs without a display.
class MessageManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new MessageManagerEnvironment());
    return RUN_ALL_TESTS();
}
