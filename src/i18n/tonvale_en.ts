<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AboutPage</name>
    <message numerus="yes">
        <source>Tap %n more times to enter developer mode</source>
        <translation>
            <numerusform>Tap %n more time to enter developer mode</numerusform>
            <numerusform>Tap %n more times to enter developer mode</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AddToPlaylistDialog</name>
    <message numerus="yes">
        <source>%n songs</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ArtistsPage</name>
    <message numerus="yes">
        <source>%n songs</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BackgroundTask</name>
    <message numerus="yes">
        <source>Downloading %n songs</source>
        <translation>
            <numerusform>Downloading %n song</numerusform>
            <numerusform>Downloading %n songs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadDialog</name>
    <message numerus="yes">
        <source>Added %n songs to download queue</source>
        <translation>
            <numerusform>Added %n song to download queue</numerusform>
            <numerusform>Added %n songs to download queue</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DuplicateDetailPage</name>
    <message numerus="yes">
        <source>Added to %n playlists</source>
        <translation>
            <numerusform>Added to %n playlist</numerusform>
            <numerusform>Added to %n playlists</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>%n minute ago</numerusform>
            <numerusform>%n minutes ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s) ago</source>
        <translation>
            <numerusform>%n month ago</numerusform>
            <numerusform>%n months ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n year(s) ago</source>
        <translation>
            <numerusform>%n year ago</numerusform>
            <numerusform>%n years ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message numerus="yes">
        <source>Remaining %n minutes</source>
        <translation>
            <numerusform>Remaining %n minute</numerusform>
            <numerusform>Remaining %n minutes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SongListController</name>
    <message numerus="yes">
        <source>%1 and %n more songs</source>
        <translation>
            <numerusform>%1 and %n more song</numerusform>
            <numerusform>%1 and %n more songs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SongSelection</name>
    <message numerus="yes">
        <source> and %n more songs</source>
        <translation>
            <numerusform> and %n more song</numerusform>
            <numerusform> and %n more songs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StopTimer</name>
    <message numerus="yes">
        <source>Remaining %n minutes</source>
        <translation>
            <numerusform>Remaining %n minutes</numerusform>
            <numerusform>Remaining %n minutes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StorageSettingsPage</name>
    <message numerus="yes">
        <source>%n cached songs stayed in the old folder</source>
        <translation>
            <numerusform>%n cached song stayed in the old folder</numerusform>
            <numerusform>%n cached songs stayed in the old folder</numerusform>
        </translation>
    </message>
</context>
</TS>
