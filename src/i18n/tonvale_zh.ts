<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
