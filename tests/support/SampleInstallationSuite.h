#pragma once

#include "SampleInstallation.h"

#include <gtest/gtest.h>
#include <memory>

namespace rendo {

// The base of a suite whose cases run the programs on one sample installation, built once for the
// suite as a user builds one. A case that changes the installation puts back what the next case
// relies on.
class SampleInstallationSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Holder() = std::make_unique<SampleInstallation>();
        const RunResult demo = Holder()->build();
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }
    static void TearDownTestSuite() { Holder().reset(); }

    static const SampleInstallation& Sample() { return *Holder(); }

private:
    static std::unique_ptr<SampleInstallation>& Holder()
    {
        static std::unique_ptr<SampleInstallation> sample;
        return sample;
    }
};

} // namespace rendo
