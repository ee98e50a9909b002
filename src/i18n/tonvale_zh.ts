<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AudioQuality</name>
    <message>
        <source>Lossless (No transcoding)</source>
        <translation>无损（不转码）</translation>
    </message>
    <message>
        <source>Very High (320K)</source>
        <translation>极高（320K）</translation>
    </message>
    <message>
        <source>Standard (192K)</source>
        <translation>标准（192K）</translation>
    </message>
    <message>
        <source>Low (128K)</source>
        <translation>较低（128K）</translation>
    </message>
    <message>
        <source>High (256K)</source>
        <translation>较高（256K）</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准</translation>
    </message>
</context>
<context>
    <name>BackgroundTask</name>
    <message>
        <source>Connecting to the server</source>
        <translation>正在连接服务器</translation>
    </message>
    <message>
        <source>Loading data...</source>
        <translation>加载数据中...</translation>
    </message>
    <message>
        <source>Getting song...</source>
        <translation>获取歌曲中...</translation>
    </message>
    <message>
        <source>Getting album...</source>
        <translation>获取专辑中...</translation>
    </message>
    <message>
        <source>Getting artist...</source>
        <translation>获取歌手中...</translation>
    </message>
    <message>
        <source>Audio download task</source>
        <translation>音频下载任务</translation>
    </message>
    <message>
        <source>Syncing song data (%1)</source>
        <translation>同步歌曲数据中 (%1)</translation>
    </message>
    <message>
        <source>Syncing album data (%1)</source>
        <translation>同步专辑数据中 (%1)</translation>
    </message>
    <message>
        <source>Syncing artist data (%1)</source>
        <translation>同步歌手数据中 (%1)</translation>
    </message>
</context>
<context>
    <name>DownloadManagePage</name>
    <message>
        <source>No download task</source>
        <translation>暂无下载任务</translation>
    </message>
    <message>
        <source>Server is transcoding...</source>
        <translation>服务端转码中……</translation>
    </message>
</context>
<context>
    <name>DownloadStatus</name>
    <message>
        <source>Pending</source>
        <translation>待下载</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>正在下载</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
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
        <translation>播放已停止：无法打开这首歌曲</translation>
    </message>
</context>
<context>
    <name>OutputDevice</name>
    <message>
        <source>Current Device</source>
        <translation>本机</translation>
    </message>
</context>
<context>
    <name>PlayerManager</name>
    <message>
        <source>Connecting to the server</source>
        <translation>正在连接服务器</translation>
    </message>
</context>
</TS>
