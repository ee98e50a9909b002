#pragma once

#include <QString>

// The maker's addresses: settings of the build (src/shell/CMakeLists.txt), empty by default.
// An entry whose address is empty opens nothing; without a file host no version check runs.
struct ProductLinks
{
    QString website; // TONVALE_WEBSITE_URL
    QString faq; // TONVALE_FAQ_URL
    QString guide; // TONVALE_GUIDE_URL: the usage guide
    QString feedbackEmail; // TONVALE_FEEDBACK_EMAIL
    QString issueTracker; // TONVALE_ISSUES_URL
    QString fileHost; // TONVALE_FILE_HOST: where the version file lies (https only)

    static ProductLinks fromBuild();
    // The website's version notes ("docs/versions/latest"); empty without a website.
    QString versionNotes() const;
    // The version file ("tonvale/latest_version.json" on the file host); empty without one.
    QString versionFile() const;
};
