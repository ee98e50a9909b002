<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>OutputDevice</name>
    <message>
        <source>Current Device</source>
        <translation>Este dispositivo</translation>
    </message>
</context>
<context>
    <name>PlayerManager</name>
    <message>
        <source>Connecting to the server</source>
        <translation>Conectando al servidor</translation>
    </message>
</context>
</TS>
