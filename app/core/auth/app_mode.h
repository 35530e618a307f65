#pragma once

namespace zorvi {

// What the application shows: drives routing and the inactivity guard.
enum class AppMode {
    None,                // no one signed in (or the stored session could not be read)
    Loading,             // the first restore of the session is still running
    Student,             // a student is signed in
    MustChangePassword,  // an adult must change the password before anything else
    Adult,               // a staff member, parent or proprietor is signed in
};

}  // namespace zorvi
