<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
