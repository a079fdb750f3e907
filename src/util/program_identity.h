#pragma once

#include "util/service.h"

#include <QString>

// The program's name, its vendor's name and its version text, which folder names and the options
// file's version key are made of. The security layer deciphers them from the built-in values and
// installs that source at start; without it the plain defaults below serve, which are the same
// texts unless an installation replaced the built-in values.
namespace tovik {

class ProgramIdentity {
public:
    virtual ~ProgramIdentity() = default;
    virtual QString name() const = 0;
    virtual QString vendor() const = 0;
    virtual QString version() const = 0;
    static ProgramIdentity& fallback();
};

inline const ProgramIdentity& programIdentity() {
    return Service<ProgramIdentity>::get();
}

} // namespace tovik
