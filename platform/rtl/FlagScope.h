// FlagScope.h - raises a Boolean flag for the life of a scope and gives it
// back its earlier value on every way out, exceptions included.
#pragma once

class TFlagScope {
public:
    explicit TFlagScope(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};
