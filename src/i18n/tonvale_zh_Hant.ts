<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AudioQuality</name>
    <message>
        <source>Lossless (No transcoding)</source>
        <translation>無損（不轉碼）</translation>
    </message>
    <message>
        <source>Very High (320K)</source>
        <translation>極高（320K）</translation>
    </message>
    <message>
        <source>Standard (192K)</source>
        <translation>標準（192K）</translation>
    </message>
    <message>
        <source>Low (128K)</source>
        <translation>較低（128K）</translation>
    </message>
    <message>
        <source>High (256K)</source>
        <translation>較高（256K）</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>標準</translation>
    </message>
</context>
<context>
    <name>BackgroundTask</name>
    <message>
        <source>Connecting to the server</source>
        <translation>正在連接伺服器</translation>
    </message>
    <message>
        <source>Loading data...</source>
        <translation>加載數據中...</translation>
    </message>
    <message>
        <source>Getting song...</source>
        <translation>獲取歌曲中...</translation>
    </message>
    <message>
        <source>Getting album...</source>
        <translation>獲取專輯中...</translation>
    </message>
    <message>
        <source>Getting artist...</source>
        <translation>獲取歌手中...</translation>
    </message>
    <message>
        <source>Audio download task</source>
        <translation>音頻下載任務</translation>
    </message>
    <message>
        <source>Syncing song data (%1)</source>
        <translation>同步歌曲數據中 (%1)</translation>
    </message>
    <message>
        <source>Syncing album data (%1)</source>
        <translation>同步專輯數據中 (%1)</translation>
    </message>
    <message>
        <source>Syncing artist data (%1)</source>
        <translation>同步歌手數據中 (%1)</translation>
    </message>
</context>
<context>
    <name>DownloadManagePage</name>
    <message>
        <source>No download task</source>
        <translation>暫無下載任務</translation>
    </message>
    <message>
        <source>Server is transcoding...</source>
        <translation>服務端轉碼中……</translation>
    </message>
</context>
<context>
    <name>DownloadStatus</name>
    <message>
        <source>Pending</source>
        <translation>待下載</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>正在下載</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暫停</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>完成</translation>
    </message>
</context>
<context>
    <name>MpvAudioPlayer</name>
    <message>
        <source>Playback stopped: the song could not be opened</source>
        <translation>播放已停止：無法開啟這首歌曲</translation>
    </message>
</context>
<context>
    <name>OutputDevice</name>
    <message>
        <source>Current Device</source>
        <translation>本機</translation>
    </message>
</context>
<context>
    <name>PlayerManager</name>
    <message>
        <source>Connecting to the server</source>
        <translation>正在連接伺服器</translation>
    </message>
</context>
</TS>
