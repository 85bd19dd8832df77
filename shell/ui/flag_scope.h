#pragma once

// Sets a flag for as long as it lives and puts the old value back, also when the command that
// set it ends early.
class FlagScope {
public:
    explicit FlagScope(bool& flag, bool value = true)
        : flag(flag)
        , old(flag)
    {
        flag = value;
    }
    ~FlagScope() { flag = old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    bool old;
};
