<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BackgroundTask</name>
    <message>
        <source>Connecting to the server</source>
        <translation>Conectando al servidor</translation>
    </message>
    <message>
        <source>Loading data...</source>
        <translation>Cargando datos...</translation>
    </message>
    <message>
        <source>Getting song...</source>
        <translation>Obteniendo canción...</translation>
    </message>
    <message>
        <source>Getting album...</source>
        <translation>Cargando álbum...</translation>
    </message>
    <message>
        <source>Getting artist...</source>
        <translation>Buscando artista...</translation>
    </message>
    <message>
        <source>Audio download task</source>
        <translation>Descarga de audio</translation>
    </message>
    <message>
        <source>Syncing song data (%1)</source>
        <translation>Sincronizando canciones (%1)</translation>
    </message>
    <message>
        <source>Syncing album data (%1)</source>
        <translation>Sincronizando álbumes (%1)</translation>
    </message>
    <message>
        <source>Syncing artist data (%1)</source>
        <translation>Sincronizando artistas (%1)</translation>
    </message>
</context>
<context>
    <name>MobileDataPromptDialog</name>
    <message>
        <source>Tips</source>
        <translation>Consejos</translation>
    </message>
    <message>
        <source>The current setting prohibits the transfer of songs under mobile networks. Do you want to lift the restriction and continue playing?</source>
        <translation>¿Continuar reproducción con datos móviles?</translation>
    </message>
    <message>
        <source>Lift</source>
        <translation>Eliminar límite</translation>
    </message>
    <message>
        <source>Lift this time only</source>
        <translation>Solo esta vez</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>MpvAudioPlayer</name>
    <message>
        <source>Playback stopped: the song could not be opened</source>
        <translation>Reproducción detenida: no se pudo abrir la canción</translation>
    </message>
</context>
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
