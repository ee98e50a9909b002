<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AudioHandler</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Reproduciendo</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
</context>
<context>
    <name>AudioQuality</name>
    <message>
        <source>Lossless (No transcoding)</source>
        <translation>Sin pérdida</translation>
    </message>
    <message>
        <source>Very High (320K)</source>
        <translation>Muy alto (320K)</translation>
    </message>
    <message>
        <source>Standard (192K)</source>
        <translation>Estándar (192K)</translation>
    </message>
    <message>
        <source>Low (128K)</source>
        <translation>Bajo (128K)</translation>
    </message>
    <message>
        <source>High (256K)</source>
        <translation>Alto (256K)</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Estándar</translation>
    </message>
</context>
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
    <message>
        <source>Downloading %1 songs</source>
        <translation>Descargando %1 canciones</translation>
    </message>
    <message>
        <source>Not started downloading</source>
        <translation>Esperando para descargar</translation>
    </message>
    <message>
        <source>Task %1</source>
        <translation>Tarea %1</translation>
    </message>
    <message>
        <source>Cancel Current Tasks</source>
        <translation>Cancelar tareas actuales</translation>
    </message>
    <message>
        <source>Could not connect to the server. Choose another server or check the settings.</source>
        <translation>No se pudo conectar al servidor. Elija otro servidor o revise los ajustes.</translation>
    </message>
</context>
<context>
    <name>BackgroundTaskPanel</name>
    <message>
        <source>Background Task</source>
        <translation>Tarea en segundo plano</translation>
    </message>
</context>
<context>
    <name>ContextMenu</name>
    <message>
        <source>Unknown item</source>
        <translation>Unknown item</translation>
    </message>
</context>
<context>
    <name>CustomBackgroundController</name>
    <message>
        <source>Import Failed</source>
        <translation>Error al importar</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Guardado</translation>
    </message>
</context>
<context>
    <name>DeleteFileDialog</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the local file: %1?</source>
        <translation>¿Eliminar %1?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete %1 local files?</source>
        <translation>¿Eliminar %1 archivos?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Also delete from server</source>
        <translation>Eliminar también del servidor</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>Eliminado</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>Eliminación fallida</translation>
    </message>
</context>
<context>
    <name>DownloadManagePage</name>
    <message>
        <source>No download task</source>
        <translation>Sin descargas activas</translation>
    </message>
    <message>
        <source>Server is transcoding...</source>
        <translation>Transcodificando en servidor...</translation>
    </message>
</context>
<context>
    <name>DownloadStatus</name>
    <message>
        <source>Pending</source>
        <translation>Pendiente</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Descargando</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fallido</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completado</translation>
    </message>
</context>
<context>
    <name>EmptyStateView</name>
    <message>
        <source>It seems like aliens have been here...</source>
        <translation>Parece que los extraterrestres han estado aquí...</translation>
    </message>
</context>
<context>
    <name>ExitSequence</name>
    <message>
        <source>Exiting app...</source>
        <translation>Saliendo de la app...</translation>
    </message>
</context>
<context>
    <name>LoadMoreFooter</name>
    <message>
        <source>No more data</source>
        <translation>Fin del contenido</translation>
    </message>
    <message>
        <source>Load Error</source>
        <translation>Error de carga</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Cargando...</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
</context>
<context>
    <name>MiniWindowBar</name>
    <message>
        <source>Favorite</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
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
    <name>MusicBar</name>
    <message>
        <source>Favorite</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>Play mode</source>
        <translation>Modo de reproducción</translation>
    </message>
    <message>
        <source>Play queue</source>
        <translation>Cola de reproducción</translation>
    </message>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Please enjoy the radio program</source>
        <translation>Disfruta del programa de radio</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>Conecta tu música</translation>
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
    <name>PageToolbar</name>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>Modo ventana pequeña</translation>
    </message>
</context>
<context>
    <name>PlaceholderPage</name>
    <message>
        <source>This page is not available yet.</source>
        <translation>Esta página aún no está disponible.</translation>
    </message>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
</context>
<context>
    <name>PlayerManager</name>
    <message>
        <source>Connecting to the server</source>
        <translation>Conectando al servidor</translation>
    </message>
</context>
<context>
    <name>QueueSheet</name>
    <message>
        <source>Play queue</source>
        <translation>Cola de reproducción</translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>SharedActions</name>
    <message>
        <source>Copy Success</source>
        <translation>Copiado con éxito</translation>
    </message>
</context>
<context>
    <name>ShellLayout</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Suggestion</source>
        <translation>Sugerencias</translation>
    </message>
    <message>
        <source>Music Library</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>Lista de bibliotecas</translation>
    </message>
    <message>
        <source>Songs</source>
        <comment>entry</comment>
        <translation>Canciones</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Álbumes</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>Artistas</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>Artista del álbum</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Carpetas</translation>
    </message>
    <message>
        <source>Genres</source>
        <translation>Géneros</translation>
    </message>
    <message>
        <source>Personal</source>
        <translation>Personal</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Música local</translation>
    </message>
    <message>
        <source>Download Manage</source>
        <translation>Gestión de descargas</translation>
    </message>
    <message>
        <source>All Playlists</source>
        <translation>Todas las listas</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Mis listas</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>Radio</source>
        <translation>Radio</translation>
    </message>
    <message>
        <source>Songs</source>
        <comment>title of the all-songs page</comment>
        <translation>Toda la música</translation>
    </message>
    <message>
        <source>Root folder</source>
        <translation>Carpeta raíz</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>Mis favoritos</translation>
    </message>
    <message>
        <source>Created at: </source>
        <translation>Creada el </translation>
    </message>
    <message>
        <source>Create Playlist</source>
        <translation>Crear lista</translation>
    </message>
    <message>
        <source>Import Playlist</source>
        <translation>Importar lista</translation>
    </message>
    <message>
        <source>Show Personal Playlists</source>
        <translation>Mostrar listas personales</translation>
    </message>
    <message>
        <source>Show All Playlists</source>
        <translation>Mostrar todas las listas</translation>
    </message>
    <message>
        <source>Synchronize playlists data</source>
        <translation>Sincronizar listas</translation>
    </message>
    <message>
        <source>Custom Sorting</source>
        <translation>Orden personalizado</translation>
    </message>
</context>
<context>
    <name>SidebarView</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
</context>
<context>
    <name>SongListHeader</name>
    <message>
        <source>Shuffle Play</source>
        <translation>Aleatorio</translation>
    </message>
    <message>
        <source>Play All</source>
        <translation>Reproducir todo</translation>
    </message>
    <message>
        <source>Resume Playback</source>
        <translation>Reanudar reproducción</translation>
    </message>
    <message>
        <source> (Total %1)</source>
        <translation> (%1 canciones)</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Finalizar</translation>
    </message>
</context>
<context>
    <name>SongListTile</name>
    <message>
        <source>Are you sure you want to remove the missing file: %1?</source>
        <translation>¿Está seguro/a de que desea eliminar el archivo perdido: %1?</translation>
    </message>
    <message>
        <source>Unknown Duration</source>
        <translation>Duración desconocida</translation>
    </message>
</context>
<context>
    <name>SongMenu</name>
    <message>
        <source>Not connected to the music service</source>
        <translation>Servicio musical no conectado</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>Error en operación</translation>
    </message>
    <message>
        <source>Operation successful</source>
        <translation>Operación exitosa</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar de</translation>
    </message>
    <message>
        <source>Mark as</source>
        <translation>Marcar como</translation>
    </message>
    <message>
        <source>Played</source>
        <translation>Reproducido</translation>
    </message>
    <message>
        <source>Remove from Favorites</source>
        <translation>Quitar favorito</translation>
    </message>
    <message>
        <source>Add to Favorites</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Agregar a</translation>
    </message>
    <message>
        <source>Next Up</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Play Queue</source>
        <translation>Cola de reproducción</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Listas de reproducción</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Calificación</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ver</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Eliminar archivo</translation>
    </message>
    <message>
        <source>Is counting, do you want to cancel?</source>
        <translation>¿Cancelar temporizador activo?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cancel Timer</source>
        <translation>Temporizador cancelado</translation>
    </message>
    <message>
        <source>Failed to get artist info</source>
        <translation>Información de artista no disponible</translation>
    </message>
    <message>
        <source>Play Next</source>
        <translation>Reproducir siguiente</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Temporizador</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Velocidad</translation>
    </message>
</context>
<context>
    <name>SongMenuPanel</name>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Información</translation>
    </message>
</context>
<context>
    <name>SongSelection</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>Seleccionar</translation>
    </message>
    <message>
        <source> and %1 more songs</source>
        <translation> y %1 canciones más</translation>
    </message>
    <message>
        <source>Are you sure you want to remove %1 from favorites?</source>
        <translation>¿Quitar %1 de favoritos?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
</context>
<context>
    <name>Toasts</name>
    <message>
        <source>Unknown Error</source>
        <translation>Error desconocido</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Cargando...</translation>
    </message>
</context>
<context>
    <name>TransportRow</name>
    <message>
        <source>Rewind</source>
        <translation>Retroceder</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>Avanzar 30 segundos</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
</context>
<context>
    <name>UiTestPage</name>
    <message>
        <source>UI Test</source>
        <translation>Prueba de UI</translation>
    </message>
</context>
<context>
    <name>UrlViewerPage</name>
    <message>
        <source>URL Viewer</source>
        <translation>Visor de URL</translation>
    </message>
</context>
</TS>
