#pragma once

class AppSettings;

// The upgrade steps of the stored settings: 0→1, 1→2, 2→3, each running only while the
// in-memory version is below its target.
class AppSettingsVersions
{
public:
    static void upgrade(AppSettings &settings);
    static void upgrade0to1(AppSettings &settings);
    static void upgrade1to2(AppSettings &settings);
    static void upgrade2to3(AppSettings &settings);
};
