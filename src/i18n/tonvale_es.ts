<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AboutPage</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Connect your music</source>
        <translation>Conecta tu música</translation>
    </message>
    <message>
        <source>Current Version</source>
        <translation>Versión actual</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>New version available</source>
        <translation>Nueva versión disponible</translation>
    </message>
    <message>
        <source>Already the latest version</source>
        <translation>Ya es la última versión</translation>
    </message>
    <message>
        <source>Developer</source>
        <translation>Desarrollador</translation>
    </message>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>Comentarios y sugerencias</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>Sitio web oficial</translation>
    </message>
    <message>
        <source>Already in developer mode</source>
        <translation>Ya estás en modo desarrollador</translation>
    </message>
    <message numerus="yes">
        <source>Tap %n more times to enter developer mode</source>
        <translation>
            <numerusform>Toca %n vez más para entrar en modo desarrollador</numerusform>
            <numerusform>Toca %n veces más para entrar en modo desarrollador</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AddToPlaylistDialog</name>
    <message>
        <source>Add</source>
        <translation>Agregar a</translation>
    </message>
    <message>
        <source>Create Playlist</source>
        <translation>Crear lista</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message numerus="yes">
        <source>%n songs</source>
        <translation>
            <numerusform>%n canción</numerusform>
            <numerusform>%n canciones</numerusform>
        </translation>
    </message>
    <message>
        <source>Skip Duplicate Songs</source>
        <translation>Saltar Canciones Repetidas</translation>
    </message>
</context>
<context>
    <name>AlbumsPage</name>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Unknown Genre</source>
        <translation>Unknown Genre</translation>
    </message>
    <message>
        <source>Search Album/Artist</source>
        <translation>Buscar álbum/artista</translation>
    </message>
    <message>
        <source>Sort Method</source>
        <translation>Orden</translation>
    </message>
    <message>
        <source>Please Select Sorting Method</source>
        <translation>Seleccionar orden</translation>
    </message>
    <message>
        <source>Sort by Release Date</source>
        <translation>Ordenar por fecha</translation>
    </message>
    <message>
        <source>Sort by Release Date Descending</source>
        <translation>Fecha descendente</translation>
    </message>
    <message>
        <source>Filter by Album Type</source>
        <translation>Filtrar por tipo de álbum</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>En vivo</translation>
    </message>
    <message>
        <source>Single &amp; EP</source>
        <translation>Sencillos y EP</translation>
    </message>
    <message>
        <source>Compilation</source>
        <translation>Compilación</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Add to Queue</source>
        <translation>Añadir a la cola</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
</context>
<context>
    <name>AlbumsPageRules</name>
    <message>
        <source>Filter by Album Type</source>
        <translation>Filtrar por tipo de álbum</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
</context>
<context>
    <name>AppMenuBar</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Cerrar ventana</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Play Control</source>
        <translation>Control de reproducción</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Reproducir/Pausar</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>Subir volumen</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>Bajar volumen</translation>
    </message>
    <message>
        <source>Like Song</source>
        <translation>Me gusta la canción</translation>
    </message>
    <message>
        <source>Play Mode</source>
        <translation>Modo de reproducción</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Ventana</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Pantalla completa</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Preguntas frecuentes</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>Sitio web</translation>
    </message>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>Comentarios y sugerencias</translation>
    </message>
</context>
<context>
    <name>ArtistAlbumsTab</name>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
</context>
<context>
    <name>ArtistInfoController</name>
    <message>
        <source>Operation failed</source>
        <translation>Error en operación</translation>
    </message>
    <message>
        <source>Successfully removed</source>
        <translation>Eliminado de favoritos con éxito</translation>
    </message>
    <message>
        <source>Added to favorites successfully</source>
        <translation>Agregado a favoritos</translation>
    </message>
    <message>
        <source>Match Success</source>
        <translation>Coincidencia aplicada</translation>
    </message>
    <message>
        <source>Match Failed</source>
        <translation>Error de coincidencia</translation>
    </message>
</context>
<context>
    <name>ArtistInfoPage</name>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>Canciones</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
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
        <source>Auto Match</source>
        <translation>Emparejar automáticamente</translation>
    </message>
    <message>
        <source>Unorganized Songs Detection</source>
        <translation>Detección de canciones no organizadas</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Álbumes</translation>
    </message>
    <message>
        <source>Similar</source>
        <translation>Artistas similares</translation>
    </message>
    <message>
        <source>Duplicate Song Detection</source>
        <translation>Detección de duplicados</translation>
    </message>
</context>
<context>
    <name>ArtistSongsTab</name>
    <message>
        <source>Load Error</source>
        <translation>Error de carga</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Play All</source>
        <translation>Reproducir todo</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>Aleatorio</translation>
    </message>
</context>
<context>
    <name>ArtistsPage</name>
    <message>
        <source>Artists</source>
        <translation>Artistas</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>Artista del álbum</translation>
    </message>
    <message>
        <source>GridView</source>
        <translation>GridView</translation>
    </message>
    <message>
        <source>ListView</source>
        <translation>ListView</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message numerus="yes">
        <source>%n songs</source>
        <translation>
            <numerusform>%n canción</numerusform>
            <numerusform>%n canciones</numerusform>
        </translation>
    </message>
</context>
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
    <name>AutoDownloadPage</name>
    <message>
        <source>Download When Launched</source>
        <translation>Descargar al iniciar</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Lista de reproducción</translation>
    </message>
    <message>
        <source>After the application starts, if it is on a Wi-Fi network, it will automatically download the songs in the playlist.</source>
        <translation>Al iniciar la aplicación, si está en una red Wi-Fi, descargará automáticamente las canciones de la lista.</translation>
    </message>
    <message>
        <source>Download Audio Quality</source>
        <translation>Calidad de descarga</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>Mis favoritos</translation>
    </message>
    <message>
        <source>Frequently Played</source>
        <translation>Más reproducidas</translation>
    </message>
</context>
<context>
    <name>AutoPlayDialog</name>
    <message>
        <source>Auto Play</source>
        <translation>Reproducción automática</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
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
    <message numerus="yes">
        <source>Downloading %n songs</source>
        <translation>
            <numerusform>Descargando %n canción</numerusform>
            <numerusform>Descargando %n canciones</numerusform>
        </translation>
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
    <name>ConnectPage</name>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>Tonvale keeps the addresses, user names and library data of your servers on this computer; passwords and tokens go to the system keychain. Nothing is sent anywhere but to the servers you add.</source>
        <translation>Tonvale guarda en este equipo las direcciones, los nombres de usuario y los datos de la biblioteca de tus servidores; las contraseñas y los tokens van al llavero del sistema. No se envía nada a ningún sitio salvo a los servidores que añadas.</translation>
    </message>
    <message>
        <source>Agree and Continue</source>
        <translation>Aceptar y continuar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Connect to</source>
        <translation>Conectar a</translation>
    </message>
    <message>
        <source>Or</source>
        <translation>O bien</translation>
    </message>
    <message>
        <source>Add by QR Code</source>
        <translation>Añadir con código QR</translation>
    </message>
    <message>
        <source>TV Mode</source>
        <translation>Modo TV</translation>
    </message>
    <message>
        <source>Normal Mode</source>
        <translation>Modo normal</translation>
    </message>
    <message>
        <source> enabled</source>
        <translation> activado</translation>
    </message>
    <message>
        <source>Long press the confirm key to switch </source>
        <translation>Mantén para cambiar </translation>
    </message>
</context>
<context>
    <name>ConnectionEditPage</name>
    <message>
        <source>Add failed</source>
        <translation>No se pudo añadir</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
</context>
<context>
    <name>ConnectionLines</name>
    <message>
        <source>Main network</source>
        <translation>Red principal</translation>
    </message>
    <message>
        <source>Backup network</source>
        <translation>Red de respaldo</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminada</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <source>Connect Failed</source>
        <translation>Error de conexión</translation>
    </message>
</context>
<context>
    <name>ConnectionLinesPage</name>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Online Music Quality</source>
        <translation>Calidad de la música en línea</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>Eliminado</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>No se pudo eliminar</translation>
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
    <name>CustomApiPage</name>
    <message>
        <source>Custom API</source>
        <translation>API personalizada</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Prefer Server API</source>
        <translation>Preferir la API del servidor</translation>
    </message>
    <message>
        <source>Only use custom API when server API has no data.</source>
        <translation>Usa la API personalizada solo cuando la del servidor no tenga datos.</translation>
    </message>
    <message>
        <source>Authentication Info</source>
        <translation>Información de autenticación</translation>
    </message>
    <message>
        <source>Authentication info will be sent as the Authorization header. For more info, please refer to the custom API documentation.</source>
        <translation>La información de autenticación se envía como cabecera Authorization. Para saber más, consulta la documentación de la API personalizada.</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
    <message>
        <source>the custom API documentation.</source>
        <translation>la documentación de la API personalizada.</translation>
    </message>
    <message>
        <source>Lyric API</source>
        <translation>API de letras</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>Last Request Info</source>
        <translation>Información de la última solicitud</translation>
    </message>
    <message>
        <source>Lyric Confirm API</source>
        <translation>API de confirmación de letras</translation>
    </message>
    <message>
        <source>Cover API</source>
        <translation>API de portadas</translation>
    </message>
    <message>
        <source>Load Album Cover</source>
        <translation>Cargar portadas de álbum</translation>
    </message>
    <message>
        <source>Load Artist Avatar</source>
        <translation>Cargar imágenes de artista</translation>
    </message>
    <message>
        <source>Song Detail API</source>
        <translation>API de detalles de canción</translation>
    </message>
    <message>
        <source>Path Replacement</source>
        <translation>Reemplazo de ruta</translation>
    </message>
    <message>
        <source>Translation API</source>
        <translation>API de traducción</translation>
    </message>
    <message>
        <source>Target Language</source>
        <translation>Idioma de destino</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Lyric text is sent to the chosen translation service and leaves this computer.</source>
        <translation>El texto de la letra se envía al servicio de traducción elegido y sale de este equipo.</translation>
    </message>
    <message>
        <source>Base URL</source>
        <translation>URL base</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>Ingresa</translation>
    </message>
    <message>
        <source>App ID</source>
        <translation>App ID</translation>
    </message>
    <message>
        <source>App Key</source>
        <translation>App Key</translation>
    </message>
    <message>
        <source>Baidu Translation requires users to apply for an APP ID on</source>
        <translation>La traducción de Baidu requiere solicitar un APP ID en</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>Chino</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>Google Translate</source>
        <translation>Google Translate</translation>
    </message>
    <message>
        <source>Baidu Translate</source>
        <translation>Baidu Translate</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Guardado</translation>
    </message>
    <message>
        <source>After configuration, you can jump to the corresponding webpage from the song details page.</source>
        <translation>Una vez configurado, puedes abrir la página web correspondiente desde los detalles de la canción.</translation>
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
    <name>CustomBackgroundPage</name>
    <message>
        <source>Custom Background</source>
        <translation>Fondo personalizado</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Imágenes</translation>
    </message>
    <message>
        <source>Blur Level: </source>
        <translation>Nivel de desenfoque: </translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>CustomContentPage</name>
    <message>
        <source>Custom Content</source>
        <translation>Contenido personalizado</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Lyric Ending Tips</source>
        <translation>Aviso al final de la letra</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>Ingresa</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Support the following variables:</source>
        <translation>Admite estas variables:</translation>
    </message>
    <message>
        <source> - Next Song Title</source>
        <translation> - Título de la siguiente canción</translation>
    </message>
    <message>
        <source> - Next Song Artist</source>
        <translation> - Artista de la siguiente canción</translation>
    </message>
    <message>
        <source> - Next Song Album</source>
        <translation> - Álbum de la siguiente canción</translation>
    </message>
    <message>
        <source>List Ending Tips</source>
        <translation>Aviso al final de la lista</translation>
    </message>
    <message>
        <source>Hitokoto API</source>
        <translation>API de Hitokoto</translation>
    </message>
    <message>
        <source>After using the Hitokoto API, custom content will be invalid</source>
        <translation>Con la API de Hitokoto, el contenido personalizado deja de usarse</translation>
    </message>
    <message>
        <source>API Configuration</source>
        <translation>Configuración de la API</translation>
    </message>
    <message>
        <source>API data from </source>
        <translation>Datos de la API de </translation>
    </message>
    <message>
        <source>Hitokoto Type Selector</source>
        <translation>Tipos de Hitokoto</translation>
    </message>
    <message>
        <source>Type (Multiple Choice)</source>
        <translation>Tipo (varias opciones)</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>Animación</translation>
    </message>
    <message>
        <source>Comic</source>
        <translation>Cómic</translation>
    </message>
    <message>
        <source>Game</source>
        <translation>Juego</translation>
    </message>
    <message>
        <source>Literature</source>
        <translation>Literatura</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>From Internet</source>
        <translation>De Internet</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Film and Television</source>
        <translation>Cine y televisión</translation>
    </message>
    <message>
        <source>Poetry</source>
        <translation>Poesía</translation>
    </message>
    <message>
        <source>Netease Cloud</source>
        <translation>Netease Cloud</translation>
    </message>
    <message>
        <source>Philosophy</source>
        <translation>Filosofía</translation>
    </message>
    <message>
        <source>Joke</source>
        <translation>Broma</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Guardado</translation>
    </message>
</context>
<context>
    <name>DataTransferPage</name>
    <message>
        <source>Send Data</source>
        <translation>Enviar datos</translation>
    </message>
    <message>
        <source>Receive Data</source>
        <translation>Recibir datos</translation>
    </message>
    <message>
        <source>Custom API</source>
        <translation>API personalizada</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Ajustes de red</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>Lista de bibliotecas</translation>
    </message>
    <message>
        <source>Check that %1 shows this code: %2</source>
        <translation>Comprueba que %1 muestra este código: %2</translation>
    </message>
    <message>
        <source>Proxy: %1</source>
        <translation>Proxy: %1</translation>
    </message>
    <message>
        <source>Proxy off (%1)</source>
        <translation>Proxy desactivado (%1)</translation>
    </message>
    <message>
        <source>No proxy</source>
        <translation>Sin proxy</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Send to %1</source>
        <translation>Enviar a %1</translation>
    </message>
    <message>
        <source>Waiting for %1 to receive...</source>
        <translation>Esperando a que %1 lo reciba...</translation>
    </message>
    <message>
        <source>Sent Failed</source>
        <translation>Error al enviar</translation>
    </message>
    <message>
        <source>Sent Success</source>
        <translation>Enviado</translation>
    </message>
</context>
<context>
    <name>DeleteDuplicateFileDialog</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the duplicate songs of &quot;%1&quot; from the server?</source>
        <translation>¿Seguro que quieres eliminar del servidor las canciones duplicadas de &quot;%1&quot;?</translation>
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
        <source>Not connected to the music service</source>
        <translation>Servicio musical no conectado</translation>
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
    <name>DeveloperPage</name>
    <message>
        <source>Developer</source>
        <translation>Desarrollador</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>Log Level</source>
        <translation>Nivel de registro</translation>
    </message>
    <message>
        <source>Miscellaneous</source>
        <translation>Varios</translation>
    </message>
    <message>
        <source>Clear Database Cache</source>
        <translation>Borrar caché de la base de datos</translation>
    </message>
    <message>
        <source>Audio Output Device</source>
        <translation>Dispositivo de salida de audio</translation>
    </message>
    <message>
        <source>Saved successfully, effective on next launch</source>
        <translation>Guardado; se aplica en el próximo inicio</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>The songs forget their cached and downloaded files, saved lyrics, lyric offsets and play progress, and the playlists their own order. The files stay on disk, shown as not downloaded. Continue Operation?</source>
        <translation>Las canciones olvidarán sus archivos en caché y descargados, las letras guardadas, los desfases de letra y el progreso, y las listas su propio orden. Los archivos quedan en el disco, mostrados como no descargados. ¿Continuar?</translation>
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
        <source>Operation successful</source>
        <translation>Operación exitosa</translation>
    </message>
</context>
<context>
    <name>DownloadDialog</name>
    <message>
        <source>Download Settings</source>
        <translation>Ajustes de descarga</translation>
    </message>
    <message>
        <source>Start Download</source>
        <translation>Iniciar descarga</translation>
    </message>
    <message>
        <source>Download Location</source>
        <translation>Ubicación de descarga</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Cambiar</translation>
    </message>
    <message>
        <source>Download Quality</source>
        <translation>Calidad de descarga</translation>
    </message>
    <message>
        <source>No download location selected</source>
        <translation>Ubicación no seleccionada</translation>
    </message>
    <message numerus="yes">
        <source>Added %n songs to download queue</source>
        <translation>
            <numerusform>%n canción añadida a descargas</numerusform>
            <numerusform>%n canciones añadidas a descargas</numerusform>
        </translation>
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
    <message>
        <source>Download Manage</source>
        <translation>Gestión de descargas</translation>
    </message>
    <message>
        <source>Pause All</source>
        <translation>Pausar todas</translation>
    </message>
    <message>
        <source>Start All</source>
        <translation>Reanudar todas</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Cancelar todas</translation>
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
    <name>DuplicateDetailPage</name>
    <message>
        <source>Higher bitrate</source>
        <translation>Mayor tasa de bits</translation>
    </message>
    <message>
        <source>Earlier release date</source>
        <translation>Lanzamiento más antiguo</translation>
    </message>
    <message>
        <source>Starred</source>
        <translation>Favorita</translation>
    </message>
    <message numerus="yes">
        <source>Added to %n playlists</source>
        <translation>
            <numerusform>En %n lista de reproducción</numerusform>
            <numerusform>En %n listas de reproducción</numerusform>
        </translation>
    </message>
    <message>
        <source>Same as album name</source>
        <translation>Igual que el nombre del álbum</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>After deleting the song on the server, remember to manually synchronize the application data~</source>
        <translation>Sincroniza los datos de la aplicación después de eliminar canciones en el servidor</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Add to Playlist</source>
        <translation>Añadir a lista</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Keep this one, delete the others</source>
        <translation>Conservar esta y eliminar las demás</translation>
    </message>
</context>
<context>
    <name>DuplicateGroupPage</name>
    <message>
        <source>Duplicate Song Detection</source>
        <translation>Detección de duplicados</translation>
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
    <name>FeedbackPage</name>
    <message>
        <source>Feedback and Suggestions</source>
        <translation>Comentarios y sugerencias</translation>
    </message>
    <message>
        <source>Latest Log</source>
        <translation>Último registro</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Send by Email</source>
        <translation>Enviar por correo</translation>
    </message>
    <message>
        <source>Issue on Github</source>
        <translation>Informar en Github</translation>
    </message>
    <message>
        <source>Problem Feedback</source>
        <translation>Informar de un problema</translation>
    </message>
    <message>
        <source>Feature Request</source>
        <translation>Solicitud de función</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Please select feedback type</source>
        <translation>Selecciona el tipo de comentario</translation>
    </message>
    <message>
        <source>Cannot open email app</source>
        <translation>No se puede abrir la app de correo</translation>
    </message>
</context>
<context>
    <name>GenreDetailPage</name>
    <message>
        <source>Artists</source>
        <translation>Artistas</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Álbumes</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>Canciones</translation>
    </message>
    <message>
        <source>Multi Select</source>
        <translation>Selección múltiple</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Finalizar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>GenresPage</name>
    <message>
        <source>Genres</source>
        <translation>Géneros</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Consejos</translation>
    </message>
    <message>
        <source>Due to server-side restrictions, you must first select a partition to display the genre list.</source>
        <translation>Debido a restricciones del servidor, debes seleccionar una partición primero para mostrar la lista de géneros.</translation>
    </message>
    <message>
        <source>Go to Settings</source>
        <translation>Ir a configuración</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Entendido</translation>
    </message>
</context>
<context>
    <name>GestureSettingsPage</name>
    <message>
        <source>Enhanced Gestures</source>
        <translation>Gestos mejorados</translation>
    </message>
    <message>
        <source>Control Bar</source>
        <translation>Barra de control</translation>
    </message>
    <message>
        <source>Double Tap Cover to Favorite Song</source>
        <translation>Doble toque en la portada para marcar como favorita</translation>
    </message>
    <message>
        <source>Double Tap Lyric to Toggle Translation/Next Line</source>
        <translation>Doble toque en la letra para cambiar traducción/siguiente línea</translation>
    </message>
    <message>
        <source>Double Tap List Icon to Jump to Playing List</source>
        <translation>Doble toque en el icono de lista para ir a la lista en reproducción</translation>
    </message>
</context>
<context>
    <name>Global</name>
    <message>
        <source>Re-logging in...</source>
        <translation>Reconectando...</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Sync Data</source>
        <translation>Sincronizar datos</translation>
    </message>
    <message>
        <source>MPV Configuration</source>
        <translation>Configuración de MPV</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Atajos</translation>
    </message>
    <message>
        <source>Application Language</source>
        <translation>Idioma de la aplicación</translation>
    </message>
    <message>
        <source>Use System Language</source>
        <translation>Usar el idioma del sistema</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chinese(Simplified)</source>
        <translation>Chino (simplificado)</translation>
    </message>
    <message>
        <source>Chinese(Traditional)</source>
        <translation>Chino (tradicional)</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Operation Guide</source>
        <translation>Guía de uso</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Preguntas frecuentes</translation>
    </message>
    <message>
        <source>Send Data to Another Device</source>
        <translation>Enviar datos a otro dispositivo</translation>
    </message>
</context>
<context>
    <name>HomeLoadingIndicator</name>
    <message>
        <source>Loading recommended data (%1)</source>
        <translation>Cargando las recomendaciones (%1)</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Suggestion</source>
        <translation>Sugerencias</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Recently Added</source>
        <translation>Añadidos recientemente</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Daily Recommended</source>
        <translation>Recomendaciones diarias</translation>
    </message>
    <message>
        <source>more</source>
        <translation>más</translation>
    </message>
    <message>
        <source>Recently Played</source>
        <translation>Reproducidos recientemente</translation>
    </message>
    <message>
        <source>Frequently Played</source>
        <translation>Reproducidos a menudo</translation>
    </message>
    <message>
        <source>Random Albums</source>
        <translation>Álbumes aleatorios</translation>
    </message>
    <message>
        <source>year: </source>
        <translation>Año: </translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
</context>
<context>
    <name>HomeTvPage</name>
    <message>
        <source>Daily Recommended</source>
        <translation>Recomendaciones diarias</translation>
    </message>
    <message>
        <source>Favorite Songs</source>
        <translation>Mis favoritos</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Música local</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Listas de reproducción</translation>
    </message>
    <message>
        <source>Recently Played</source>
        <translation>Reproducidos recientemente</translation>
    </message>
    <message>
        <source>Frequently Played</source>
        <translation>Reproducidos a menudo</translation>
    </message>
    <message>
        <source>Random Albums</source>
        <translation>Álbumes aleatorios</translation>
    </message>
    <message>
        <source>Created at: </source>
        <translation>Creada el </translation>
    </message>
</context>
<context>
    <name>HostQualityPage</name>
    <message>
        <source>Online Music Quality</source>
        <translation>Calidad de la música en línea</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminada</translation>
    </message>
</context>
<context>
    <name>HotkeyBloc</name>
    <message>
        <source>The hotkey %1 is used by another program</source>
        <translation>Otro programa ya usa la tecla rápida %1</translation>
    </message>
    <message>
        <source>System hotkeys are not available on this desktop</source>
        <translation>Las teclas rápidas del sistema no están disponibles en este escritorio</translation>
    </message>
</context>
<context>
    <name>HotkeysPage</name>
    <message>
        <source>Play/Pause</source>
        <translation>Reproducir/Pausar</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Barra espaciadora</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Volume Up</source>
        <translation>Subir volumen</translation>
    </message>
    <message>
        <source>Volume Down</source>
        <translation>Bajar volumen</translation>
    </message>
    <message>
        <source>Favorite/Unfavorite</source>
        <translation>Favorito/Quitar favorito</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Cerrar ventana</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>Modo ventana pequeña</translation>
    </message>
    <message>
        <source>Enter Playing Page</source>
        <translation>Ir a página de reproducción</translation>
    </message>
    <message>
        <source>Back to Previous Page</source>
        <translation>Volver atrás</translation>
    </message>
    <message>
        <source>Enter Search Page</source>
        <translation>Ir a búsqueda</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>Atajos</translation>
    </message>
    <message>
        <source>App Shortcuts</source>
        <translation>Atajos de la aplicación</translation>
    </message>
    <message>
        <source>System Hotkey</source>
        <translation>Tecla rápida del sistema</translation>
    </message>
</context>
<context>
    <name>LatestRequestPage</name>
    <message>
        <source>Latest Request</source>
        <translation>Última solicitud</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Request Address</source>
        <translation>Dirección de la solicitud</translation>
    </message>
    <message>
        <source>Request Method</source>
        <translation>Método de la solicitud</translation>
    </message>
    <message>
        <source>Request Header</source>
        <translation>Cabeceras de la solicitud</translation>
    </message>
    <message>
        <source>Response Code</source>
        <translation>Código de respuesta</translation>
    </message>
    <message>
        <source>Response Header</source>
        <translation>Cabeceras de la respuesta</translation>
    </message>
    <message>
        <source>Response Body</source>
        <translation>Cuerpo de la respuesta</translation>
    </message>
</context>
<context>
    <name>LibraryAliasPage</name>
    <message>
        <source>Alias</source>
        <translation>Alias</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>LibraryInfoPage</name>
    <message>
        <source>Library List</source>
        <translation>Lista de bibliotecas</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Agregar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>Canciones</translation>
    </message>
    <message>
        <source>Use This Library</source>
        <translation>Usar esta biblioteca</translation>
    </message>
    <message>
        <source>User Settings</source>
        <translation>Configuración de usuario</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Library Management</source>
        <translation>Gestión de biblioteca</translation>
    </message>
    <message>
        <source>Cancel Sync</source>
        <translation>Cancelar sincronización</translation>
    </message>
    <message>
        <source>Sync Now</source>
        <translation>Sincronizar ahora</translation>
    </message>
    <message>
        <source>Direct Mode</source>
        <translation>Modo directo</translation>
    </message>
    <message>
        <source>Current Section</source>
        <translation>Sección actual</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>Alias</translation>
    </message>
    <message>
        <source>Server URLs</source>
        <translation>Servidores</translation>
    </message>
    <message>
        <source>Delete Library</source>
        <translation>Eliminar biblioteca</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>Not Set</source>
        <translation>No configurado</translation>
    </message>
    <message>
        <source>All Sections</source>
        <translation>Todas las secciones</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Consejos</translation>
    </message>
    <message>
        <source>Need to sync data now?</source>
        <translation>¿Sincronizar datos ahora?</translation>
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
        <source>Do you want to return to the homepage?</source>
        <translation>¿Volver al inicio?</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>No se pudo eliminar</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Are you sure you want to Delete this Library?</source>
        <translation>¿Eliminar biblioteca?</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Guardado</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Contraseña incorrecta</translation>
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
        <source>Playlists</source>
        <translation>Listas de reproducción</translation>
    </message>
    <message>
        <source>Temporarily Unavailable</source>
        <translation>No disponible temporalmente</translation>
    </message>
</context>
<context>
    <name>LibraryListPage</name>
    <message>
        <source>Library List</source>
        <translation>Lista de bibliotecas</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Agregar</translation>
    </message>
    <message>
        <source>Using</source>
        <translation>En uso</translation>
    </message>
</context>
<context>
    <name>LibraryPasswordPage</name>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Nueva contraseña</translation>
    </message>
    <message>
        <source>Change the login password saved by the application</source>
        <translation>Cambiar contraseña guardada</translation>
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
    <name>LogViewerPage</name>
    <message>
        <source>Latest Log</source>
        <translation>Último registro</translation>
    </message>
    <message>
        <source>No log file</source>
        <translation>No hay archivo de registro</translation>
    </message>
</context>
<context>
    <name>LoginBloc</name>
    <message>
        <source>Wrong username or password</source>
        <translation>Usuario o contraseña incorrectos</translation>
    </message>
    <message>
        <source>Invalid username or password</source>
        <translation>Usuario o contraseña no válidos</translation>
    </message>
    <message>
        <source>Response parse error</source>
        <translation>Error al analizar la respuesta</translation>
    </message>
    <message>
        <source>Server error</source>
        <translation>Error del servidor</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
    <message>
        <source>Missing parameter</source>
        <translation>Falta un parámetro</translation>
    </message>
    <message>
        <source>Client version too low</source>
        <translation>La versión del cliente es demasiado antigua</translation>
    </message>
    <message>
        <source>Server version too low</source>
        <translation>La versión del servidor es demasiado antigua</translation>
    </message>
    <message>
        <source>Unsupported authentication method</source>
        <translation>Método de autenticación no admitido</translation>
    </message>
    <message>
        <source>Insufficient permissions</source>
        <translation>Permisos insuficientes</translation>
    </message>
    <message>
        <source>Trial expired</source>
        <translation>El periodo de prueba ha vencido</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>No encontrado</translation>
    </message>
    <message>
        <source>Two-factor authentication required</source>
        <translation>Se requiere autenticación de dos factores</translation>
    </message>
</context>
<context>
    <name>LoginForm</name>
    <message>
        <source>Login</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>Host Address</source>
        <translation>Dirección del servidor</translation>
    </message>
    <message>
        <source>Address or QuickConnect ID</source>
        <translation>Dirección o ID de QuickConnect</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Direct mode will bypass the data synchronization process between the application and the server, directly using data from the server. This can be useful when the music library is large, but some functions may be limited.</source>
        <translation>El modo directo omite la sincronización de datos entre la aplicación y el servidor y usa directamente los datos del servidor. Es útil cuando la biblioteca es grande, pero algunas funciones pueden quedar limitadas.</translation>
    </message>
    <message>
        <source>Direct Mode</source>
        <translation>Modo directo</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Reselect</source>
        <translation>Volver a elegir</translation>
    </message>
    <message>
        <source>Host address cannot be empty</source>
        <translation>La dirección del servidor no puede estar vacía</translation>
    </message>
    <message>
        <source>Address or QuickConnect ID cannot be empty</source>
        <translation>La dirección o el ID de QuickConnect no puede estar vacío</translation>
    </message>
    <message>
        <source>Username cannot be empty</source>
        <translation>El nombre de usuario no puede estar vacío</translation>
    </message>
    <message>
        <source>Password cannot be empty</source>
        <translation>La contraseña no puede estar vacía</translation>
    </message>
</context>
<context>
    <name>LoginResultPanel</name>
    <message>
        <source>Logging in...</source>
        <translation>Iniciando sesión...</translation>
    </message>
    <message>
        <source>Login Success</source>
        <translation>Sesión iniciada</translation>
    </message>
    <message>
        <source>Please enjoy the ocean of music~</source>
        <translation>¡Disfruta del océano de música!</translation>
    </message>
    <message>
        <source>Enter Home Page</source>
        <translation>Ir al inicio</translation>
    </message>
    <message>
        <source>Login Failed</source>
        <translation>Error al iniciar sesión</translation>
    </message>
    <message>
        <source>Please check your network or credentials</source>
        <translation>Comprueba la red o las credenciales</translation>
    </message>
    <message>
        <source>Relogin</source>
        <translation>Volver a iniciar sesión</translation>
    </message>
    <message>
        <source>Enter Verification Code</source>
        <translation>Introduce el código de verificación</translation>
    </message>
    <message>
        <source>6-digit verification code</source>
        <translation>Código de verificación de 6 dígitos</translation>
    </message>
    <message>
        <source>The device will be remembered after successful login</source>
        <translation>Este dispositivo se recordará tras iniciar sesión</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Please select a media library</source>
        <translation>Elige una biblioteca multimedia</translation>
    </message>
    <message>
        <source>Select Login URL</source>
        <translation>Elige la dirección de inicio de sesión</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Iniciar sesión</translation>
    </message>
</context>
<context>
    <name>LoginSidePanel</name>
    <message>
        <source>Tonvale</source>
        <translation>Tonvale</translation>
    </message>
    <message>
        <source>Music Service</source>
        <translation>Servicio de música</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>LongAudioSettingsPage</name>
    <message>
        <source>Long Audio</source>
        <translation>Audio largo</translation>
    </message>
    <message>
        <source>Long Audio Determination Condition</source>
        <translation>Condición para considerar audio largo</translation>
    </message>
    <message>
        <source>Duration longer than </source>
        <translation>Duración mayor de </translation>
    </message>
    <message>
        <source>Please enter duration</source>
        <translation>Introduzca la duración</translation>
    </message>
    <message>
        <source> minutes</source>
        <translation> minutos</translation>
    </message>
    <message>
        <source>Ignore long audio during playback</source>
        <translation>Omitir audio largo al reproducir</translation>
    </message>
    <message>
        <source>Remember Playback Speed</source>
        <translation>Recordar velocidad de reproducción</translation>
    </message>
    <message>
        <source>Remember Playback Progress</source>
        <translation>Recordar progreso de reproducción</translation>
    </message>
    <message>
        <source>Rewind Duration</source>
        <translation>Duración del retroceso</translation>
    </message>
    <message>
        <source>10 s</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>15 s</source>
        <translation>15 s</translation>
    </message>
    <message>
        <source>Duration cannot be less than 3 minutes</source>
        <translation>La duración no puede ser inferior a 3 minutos</translation>
    </message>
</context>
<context>
    <name>LyricSettingsPage</name>
    <message>
        <source>Lyric Settings</source>
        <translation>Ajustes de letras</translation>
    </message>
    <message>
        <source>Lyrics Notify</source>
        <translation>Notificar letras</translation>
    </message>
    <message>
        <source>Ignore Short Lyrics</source>
        <translation>Ignorar letras cortas</translation>
    </message>
    <message>
        <source>Lyrics Notification Offset</source>
        <translation>Desfase de la notificación de letras</translation>
    </message>
    <message>
        <source>Status Bar Lyric</source>
        <translation>Letra en la barra de estado</translation>
    </message>
    <message>
        <source>Status Bar Lyric Width</source>
        <translation>Ancho de la letra en la barra de estado</translation>
    </message>
    <message>
        <source>Song control buttons will automatically appear when the mouse moves over the lyrics.</source>
        <translation>Los botones de control aparecen solos al pasar el ratón sobre la letra.</translation>
    </message>
</context>
<context>
    <name>LyricStylePage</name>
    <message>
        <source>Lyrics style</source>
        <translation>Estilo de letras</translation>
    </message>
    <message>
        <source>Ignore empty line</source>
        <translation>Ignorar líneas vacías</translation>
    </message>
    <message>
        <source>Current lyric color</source>
        <translation>Color de la letra actual</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Tamaño de fuente</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>Alineación</translation>
    </message>
    <message>
        <source>Follow Theme</source>
        <translation>Seguir el tema</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>Índigo</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Lima</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Pequeño</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mediano</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Grande</translation>
    </message>
    <message>
        <source>Extremely Large</source>
        <translation>Muy grande</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Centrado</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Operation successful</source>
        <translation>Operación correcta</translation>
    </message>
</context>
<context>
    <name>LyricTextPage</name>
    <message>
        <source>Lyrics</source>
        <translation>Letras</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Apply Lyrics Offset</source>
        <translation>Aplicar ajuste de letras</translation>
    </message>
    <message>
        <source>Cancel Apply Lyrics Offset</source>
        <translation>Cancelar ajuste</translation>
    </message>
    <message>
        <source>Separate Translation</source>
        <translation>Separar traducción</translation>
    </message>
    <message>
        <source>Cancel Separate Translation</source>
        <translation>Cancelar separación</translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation>Guardar cambios</translation>
    </message>
    <message>
        <source>Cancel Translate Lyrics</source>
        <translation>Cancelar traducción</translation>
    </message>
    <message>
        <source>Translate Lyrics</source>
        <translation>Traducir letras</translation>
    </message>
    <message>
        <source>Please configure the translation service to use</source>
        <translation>Configure servicio de traducción</translation>
    </message>
    <message>
        <source>The lyric text is sent to the translation service</source>
        <translation>El texto de la letra se envía al servicio de traducción</translation>
    </message>
    <message>
        <source>Translation Failed</source>
        <translation>Error de traducción</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>Error en letras</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Guardado</translation>
    </message>
</context>
<context>
    <name>LyricView</name>
    <message>
        <source>Adjust Lyrics</source>
        <translation>Ajustar letras</translation>
    </message>
    <message>
        <source>Generate Translation</source>
        <translation>Generar traducción</translation>
    </message>
    <message>
        <source>Switch Lyrics</source>
        <translation>Cambiar letras</translation>
    </message>
    <message>
        <source>No lyrics</source>
        <translation>Letras no disponibles</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>Error en letras</translation>
    </message>
    <message>
        <source>The lyric text is sent to the translation service</source>
        <translation>El texto de la letra se envía al servicio de traducción</translation>
    </message>
    <message>
        <source>Translation Failed</source>
        <translation>Error de traducción</translation>
    </message>
    <message>
        <source>Current song does not exist</source>
        <translation>Canción no disponible</translation>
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
    <name>MenuBar</name>
    <message>
        <source>Sequential Play</source>
        <translation>Orden normal</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>Aleatorio</translation>
    </message>
    <message>
        <source>Single Loop</source>
        <translation>Repetir una</translation>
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
    <message>
        <source>Playback stopped: no audio output device could be opened</source>
        <translation>Reproducción detenida: no se pudo abrir ningún dispositivo de salida de audio</translation>
    </message>
    <message>
        <source>No audio output device could be opened</source>
        <translation>No se pudo abrir ningún dispositivo de salida de audio</translation>
    </message>
</context>
<context>
    <name>MpvSettingsPage</name>
    <message>
        <source>MPV Configuration</source>
        <translation>Configuración de MPV</translation>
    </message>
    <message>
        <source>Audio Output Driver</source>
        <translation>Controlador de salida de audio</translation>
    </message>
    <message>
        <source>Gapless Audio</source>
        <translation>Audio sin pausas</translation>
    </message>
    <message>
        <source>Recommended</source>
        <translation>Recomendado</translation>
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
    <message>
        <source>Now Playing</source>
        <translation>Reproduciendo ahora</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Reproducir/Pausar</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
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
        <source>Song actions</source>
        <translation>Acciones de la canción</translation>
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
    <name>NetworkSettingsPage</name>
    <message>
        <source>Network Settings</source>
        <translation>Ajustes de red</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Enable Proxy</source>
        <translation>Activar proxy</translation>
    </message>
    <message>
        <source>Proxy Address</source>
        <translation>Dirección del proxy</translation>
    </message>
    <message>
        <source>Please do not intercept requests to localhost, as it may cause the song to be unplayable.</source>
        <translation>No intercepte las solicitudes a localhost, ya que las canciones podrían dejar de reproducirse.</translation>
    </message>
    <message>
        <source>Check Connection</source>
        <translation>Comprobar conexión</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Guardado</translation>
    </message>
    <message>
        <source>Connection Successful</source>
        <translation>Conexión correcta</translation>
    </message>
    <message>
        <source>Connection Failed</source>
        <translation>Error de conexión</translation>
    </message>
</context>
<context>
    <name>NowPlayingOverlay</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Mini Window</source>
        <translation>Modo ventana pequeña</translation>
    </message>
    <message>
        <source>Add to playlist</source>
        <translation>Añadir a lista</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Temporizador</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Velocidad</translation>
    </message>
    <message>
        <source>Failed to get song info</source>
        <translation>No se pudo obtener la información de la canción</translation>
    </message>
</context>
<context>
    <name>NowPlayingPage</name>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>NowPlayingSongRow</name>
    <message>
        <source>Favorite</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Temporizador</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Velocidad</translation>
    </message>
    <message>
        <source>year: </source>
        <translation>Año: </translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>Song Name</source>
        <translation>Nombre de la canción</translation>
    </message>
    <message>
        <source>Artist Name</source>
        <translation>Nombre del artista</translation>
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
    <name>NowPlayingTab</name>
    <message>
        <source>Lyrics</source>
        <translation>Letras</translation>
    </message>
    <message>
        <source>Song</source>
        <translation>Canción</translation>
    </message>
    <message>
        <source>Suggestion</source>
        <translation>Sugerencias</translation>
    </message>
</context>
<context>
    <name>NowPlayingTabPage</name>
    <message>
        <source>Favorite</source>
        <translation>Favorito</translation>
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
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Similar Songs</source>
        <translation>Canciones similares</translation>
    </message>
    <message>
        <source>Play Queue</source>
        <translation>Cola de reproducción</translation>
    </message>
</context>
<context>
    <name>OnlineQualityPage</name>
    <message>
        <source>Online Music Quality</source>
        <translation>Calidad de la música en línea</translation>
    </message>
    <message>
        <source>Wifi network Audio Quality</source>
        <translation>Calidad de audio en Wi-Fi</translation>
    </message>
    <message>
        <source>DLNA Compatible Mode</source>
        <translation>Modo compatible con DLNA</translation>
    </message>
    <message>
        <source>Solve the problem of some formats not being playable on DLNA devices through server transcoding</source>
        <translation>Resuelve, mediante la transcodificación del servidor, que algunos formatos no se reproduzcan en dispositivos DLNA</translation>
    </message>
    <message>
        <source>Transcode Format</source>
        <translation>Formato de transcodificación</translation>
    </message>
    <message>
        <source>The AAC format may require additional server configuration to play properly.</source>
        <translation>El formato AAC puede requerir configuración adicional en el servidor para reproducirse correctamente.</translation>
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
    <name>OutputDeviceButton</name>
    <message>
        <source>Output Device</source>
        <translation>Dispositivo de salida</translation>
    </message>
</context>
<context>
    <name>OutputDevicePickerSheet</name>
    <message>
        <source>Output Device</source>
        <translation>Dispositivo de salida</translation>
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
    <name>PersonalizationPage</name>
    <message>
        <source>Personalization</source>
        <translation>Personalización</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Letras</translation>
    </message>
    <message>
        <source>Custom Content</source>
        <translation>Contenido personalizado</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>Página de inicio</translation>
    </message>
    <message>
        <source>Recently and Frequently Played</source>
        <translation>Recientes y frecuentes</translation>
    </message>
    <message>
        <source>Control Bar</source>
        <translation>Barra de control</translation>
    </message>
    <message>
        <source>Always Show Title</source>
        <translation>Mostrar siempre el título</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducción</translation>
    </message>
    <message>
        <source>Auto Open Playing Page</source>
        <translation>Abrir la página de reproducción al empezar</translation>
    </message>
    <message>
        <source>Music Roaming</source>
        <translation>Itinerancia musical</translation>
    </message>
    <message>
        <source>Auto Keep Screen On</source>
        <translation>Mantener la pantalla encendida</translation>
    </message>
    <message>
        <source>Double Click to Play</source>
        <translation>Doble clic para reproducir</translation>
    </message>
    <message>
        <source>Song</source>
        <translation>Canción</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
</context>
<context>
    <name>PlayerControlRow</name>
    <message>
        <source>Play Mode</source>
        <translation>Modo de reproducción</translation>
    </message>
    <message>
        <source>Rewind</source>
        <translation>Retroceder</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Forward 30 seconds</source>
        <translation>Avanzar 30 segundos</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Play Queue</source>
        <translation>Cola de reproducción</translation>
    </message>
</context>
<context>
    <name>PlayerManager</name>
    <message>
        <source>Connecting to the server</source>
        <translation>Conectando al servidor</translation>
    </message>
    <message>
        <source>device not found</source>
        <translation>dispositivo no encontrado</translation>
    </message>
</context>
<context>
    <name>PlaylistActions</name>
    <message>
        <source>Delete failed</source>
        <translation>Eliminación fallida</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>Eliminado</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Consejos</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the playlist %1?</source>
        <translation>¿Eliminar lista %1?</translation>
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
        <source>The playlist already holds these songs</source>
        <translation>La lista ya contiene estas canciones</translation>
    </message>
    <message>
        <source>Add failed</source>
        <translation>Error al agregar</translation>
    </message>
    <message>
        <source>Added successfully</source>
        <translation>Agregado con éxito</translation>
    </message>
    <message>
        <source>Playlist Name</source>
        <translation>Nombre de lista</translation>
    </message>
    <message>
        <source> cannot be empty</source>
        <translation> no puede estar vacío</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>Error en operación</translation>
    </message>
    <message>
        <source>Operation successful</source>
        <translation>Operación exitosa</translation>
    </message>
</context>
<context>
    <name>PlaylistEditController</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Creating public playlists on others&apos; servers is usually an unwelcome behavior. Do you want to continue?</source>
        <translation>Crear listas públicas en servidores ajenos suele ser mal visto. ¿Continuar?</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>PlaylistEditPage</name>
    <message>
        <source>Create Playlist</source>
        <translation>Crear lista</translation>
    </message>
    <message>
        <source>Edit Playlist</source>
        <translation>Editar lista</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Crear</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Playlist Name</source>
        <translation>Nombre de lista</translation>
    </message>
    <message>
        <source>Please Enter</source>
        <translation>Ingresa</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Público</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
</context>
<context>
    <name>PlaylistFileFlows</name>
    <message>
        <source>Info</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Before importing the playlist, please ensure that the server data is fully synchronized to the local</source>
        <translation>Asegúrate de que los datos del servidor estén sincronizados localmente antes de importar listas</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>No file selected</source>
        <translation>Archivo no seleccionado</translation>
    </message>
    <message>
        <source>Import Failed</source>
        <translation>Error al importar</translation>
    </message>
    <message>
        <source>No song found</source>
        <translation>Canción no encontrada</translation>
    </message>
    <message>
        <source>Import Success</source>
        <translation>Importado con éxito</translation>
    </message>
    <message>
        <source>Please select the playlist format to export</source>
        <translation>Selecciona formato para exportar listas</translation>
    </message>
    <message>
        <source>Export Success</source>
        <translation>Exportado con éxito</translation>
    </message>
    <message>
        <source>Export Failed</source>
        <translation>Error al exportar</translation>
    </message>
</context>
<context>
    <name>PlaylistReorderModel</name>
    <message>
        <source>This operation only takes effect locally</source>
        <translation>Solo aplica localmente</translation>
    </message>
</context>
<context>
    <name>PlaylistReorderPage</name>
    <message>
        <source>Custom Sorting</source>
        <translation>Orden personalizado</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Consejos</translation>
    </message>
</context>
<context>
    <name>QRCodeServiceController</name>
    <message>
        <source>A new device has joined</source>
        <translation>Se ha unido un nuevo dispositivo</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fallido</translation>
    </message>
</context>
<context>
    <name>QrCodeScannerPage</name>
    <message>
        <source>Scan QR Code</source>
        <translation>Escanear código QR</translation>
    </message>
    <message>
        <source>Choose a Picture of the QR Code</source>
        <translation>Elegir una imagen del código QR</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>Imágenes (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>Open a picture of the other device&apos;s QR code, or paste it or its address from the clipboard.</source>
        <translation>Abre una imagen del código QR del otro dispositivo, o pega el código o su dirección desde el portapapeles.</translation>
    </message>
    <message>
        <source>Or type the address shown under the QR code</source>
        <translation>O escribe la dirección que aparece bajo el código QR</translation>
    </message>
    <message>
        <source>Scan Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>Scanning QR Code...</source>
        <translation>Escaneando código QR...</translation>
    </message>
    <message>
        <source>Scan from Picture File</source>
        <translation>Escanear desde imagen</translation>
    </message>
    <message>
        <source>Paste from Clipboard</source>
        <translation>Pegar del portapapeles</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>No QR code found in the picture</source>
        <translation>No hay ningún código QR en la imagen</translation>
    </message>
    <message>
        <source>The clipboard holds no QR code or address</source>
        <translation>El portapapeles no contiene un código QR ni una dirección</translation>
    </message>
    <message>
        <source>Unable to perform this operation</source>
        <translation>Operación no disponible</translation>
    </message>
    <message>
        <source>The current client version is too low</source>
        <translation>Versión de app obsoleta</translation>
    </message>
</context>
<context>
    <name>QrCodeServicesPage</name>
    <message>
        <source>Add by QR Code</source>
        <translation>Añadir por código QR</translation>
    </message>
    <message>
        <source>No network address to receive on. Connect this computer to a local network and open this page again.</source>
        <translation>No hay ninguna dirección de red para recibir. Conecta este equipo a una red local y vuelve a abrir esta página.</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source> wants to share data with you</source>
        <translation> quiere compartir datos contigo</translation>
    </message>
    <message>
        <source>Accept only when the other device shows the same code:</source>
        <translation>Acepta solo si el otro dispositivo muestra el mismo código:</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Nombre del dispositivo</translation>
    </message>
    <message>
        <source>Please open &apos;Tonvale&apos; on another device, scan the QR code or enter the URL to add.</source>
        <translation>Abre &apos;Tonvale&apos; en otro dispositivo y escanea el código QR o introduce la URL para añadirlo.</translation>
    </message>
    <message>
        <source>Back to Login</source>
        <translation>Volver al inicio de sesión</translation>
    </message>
</context>
<context>
    <name>QueueSheet</name>
    <message>
        <source>Play Queue</source>
        <translation>Cola de reproducción</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
</context>
<context>
    <name>RadioPage</name>
    <message>
        <source>Radio</source>
        <translation>Radio</translation>
    </message>
    <message>
        <source>Home Page</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Copy Stream URL</source>
        <translation>Copiar URL de transmisión</translation>
    </message>
    <message>
        <source>Unsupported stream address</source>
        <translation>Dirección de transmisión no admitida</translation>
    </message>
    <message>
        <source>Unsupported home page address</source>
        <translation>Dirección de página de inicio no admitida</translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>a moment ago</source>
        <translation>hace un momento</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) ago</source>
        <translation>
            <numerusform>hace %n minuto</numerusform>
            <numerusform>hace %n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s) ago</source>
        <translation>
            <numerusform>hace %n hora</numerusform>
            <numerusform>hace %n horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s) ago</source>
        <translation>
            <numerusform>hace %n día</numerusform>
            <numerusform>hace %n días</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n month(s) ago</source>
        <translation>
            <numerusform>hace %n mes</numerusform>
            <numerusform>hace %n meses</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n year(s) ago</source>
        <translation>
            <numerusform>hace %n año</numerusform>
            <numerusform>hace %n años</numerusform>
        </translation>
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
    <name>SearchPage</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Search History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>Artistas</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Álbumes</translation>
    </message>
    <message>
        <source>Playlists</source>
        <translation>Listas de reproducción</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>Canciones</translation>
    </message>
    <message>
        <source>Multi Select</source>
        <translation>Selección múltiple</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Finalizar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>Delete Success</source>
        <translation>Eliminado</translation>
    </message>
</context>
<context>
    <name>SelectArtistPage</name>
    <message>
        <source>Select Artist</source>
        <translation>Seleccionar artista</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>Artista del álbum</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>The timer is currently running, do you want to cancel it?</source>
        <translation>El temporizador está en marcha, ¿quieres cancelarlo?</translation>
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
        <source>Transmission</source>
        <translation>Transmisión</translation>
    </message>
    <message>
        <source>Cache When Playing</source>
        <translation>Guardar en caché al reproducir</translation>
    </message>
    <message>
        <source>Max Cache Size</source>
        <translation>Tamaño máximo de caché</translation>
    </message>
    <message>
        <source>Online Music Quality</source>
        <translation>Calidad de la música en línea</translation>
    </message>
    <message>
        <source>Download When Launched</source>
        <translation>Descargar al iniciar</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducción</translation>
    </message>
    <message>
        <source>Loop Playback</source>
        <translation>Reproducción en bucle</translation>
    </message>
    <message>
        <source>Play When Launched</source>
        <translation>Reproducir al iniciar</translation>
    </message>
    <message>
        <source>Sleep Timer</source>
        <translation>Temporizador de apagado</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Long Audio</source>
        <translation>Audio largo</translation>
    </message>
    <message>
        <source>Music Library</source>
        <translation>Biblioteca musical</translation>
    </message>
    <message>
        <source>Library List</source>
        <translation>Lista de bibliotecas</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Personalization</source>
        <translation>Personalización</translation>
    </message>
    <message>
        <source>Custom API</source>
        <translation>API personalizada</translation>
    </message>
    <message>
        <source>Storage Management</source>
        <translation>Gestión de almacenamiento</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Configuración de red</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>About to stop</source>
        <translation>A punto de detenerse</translation>
    </message>
    <message numerus="yes">
        <source>Remaining %n minutes</source>
        <translation>
            <numerusform>Quedan %n minuto</numerusform>
            <numerusform>Quedan %n minutos</numerusform>
        </translation>
    </message>
    <message>
        <source>Timer canceled</source>
        <translation>Temporizador cancelado</translation>
    </message>
    <message>
        <source>Enhanced Gestures</source>
        <translation>Gestos mejorados</translation>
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
    <name>SimilarArtistsTab</name>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
</context>
<context>
    <name>SleepTimerDialog</name>
    <message>
        <source>Please select how long until playback stops</source>
        <translation>Elige cuánto falta para detener la reproducción</translation>
    </message>
    <message>
        <source>Stop when current song ends</source>
        <translation>Detener al terminar la canción actual</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source> hr</source>
        <translation> h</translation>
    </message>
    <message>
        <source>Will stop playing after </source>
        <translation>La reproducción se detendrá en </translation>
    </message>
</context>
<context>
    <name>SongCard</name>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>year: </source>
        <translation>Año: </translation>
    </message>
</context>
<context>
    <name>SongInfoPage</name>
    <message>
        <source>Song Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>Básico</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>Album Artist</source>
        <translation>Artista del álbum</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Letras</translation>
    </message>
    <message>
        <source>View Lyrics</source>
        <translation>Ver letras</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Año</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>Disc Number</source>
        <translation>Disco</translation>
    </message>
    <message>
        <source>Track Number</source>
        <translation>Pista</translation>
    </message>
    <message>
        <source>Extended</source>
        <translation>Extendido</translation>
    </message>
    <message>
        <source>Download Location</source>
        <translation>Ubicación de descarga</translation>
    </message>
    <message>
        <source>Cached Location</source>
        <translation>Ubicación de caché</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>File Format</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Bit Rate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Play Count</source>
        <translation>Reproducciones</translation>
    </message>
    <message>
        <source>Last Played Time</source>
        <translation>Última reproducción</translation>
    </message>
    <message>
        <source>Creation Time</source>
        <translation>Creación</translation>
    </message>
    <message>
        <source>Replay Gain</source>
        <translation>Ganancia</translation>
    </message>
    <message>
        <source>Album Replay Gain</source>
        <translation>Ganancia de álbum</translation>
    </message>
    <message>
        <source>Album Peak Amplitude</source>
        <translation>Pico de álbum</translation>
    </message>
    <message>
        <source>Track Replay Gain</source>
        <translation>Ganancia de pista</translation>
    </message>
    <message>
        <source>Track Peak Amplitude</source>
        <translation>Pico de pista</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>No encontrado</translation>
    </message>
</context>
<context>
    <name>SongListController</name>
    <message>
        <source>No music to play</source>
        <translation>No hay música para reproducir</translation>
    </message>
    <message>
        <source>Are you sure you want to remove %1 from the playlist?</source>
        <translation>¿Eliminar %1 de la lista?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Delete failed</source>
        <translation>Eliminación fallida</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more songs</source>
        <translation>
            <numerusform>%1 y %n canción más</numerusform>
            <numerusform>%1 y %n canciones más</numerusform>
        </translation>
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
    <name>SongListPage</name>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Search Song/Album/Artist</source>
        <translation>Buscar canción/álbum/artista</translation>
    </message>
    <message>
        <source>Starred</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>Multiple Versions</source>
        <translation>Múltiples versiones</translation>
    </message>
    <message>
        <source>Filter by Rating</source>
        <translation>Filtrar por calificación</translation>
    </message>
    <message>
        <source>Filter by Decade</source>
        <translation>Filtrar por década</translation>
    </message>
    <message>
        <source>Filter by File Type</source>
        <translation>Filtrar por tipo de archivo</translation>
    </message>
    <message>
        <source>Clear Filter</source>
        <translation>Limpiar filtros</translation>
    </message>
    <message>
        <source>%1 Decade</source>
        <translation>Década de %1</translation>
    </message>
    <message>
        <source>Unrated</source>
        <translation>Sin calificar</translation>
    </message>
    <message>
        <source>%1 Stars</source>
        <translation>%1 estrellas</translation>
    </message>
    <message>
        <source>Please Select Sorting Method</source>
        <translation>Seleccionar orden</translation>
    </message>
    <message>
        <source>Sort by Add Time</source>
        <translation>Ordenar por fecha</translation>
    </message>
    <message>
        <source>Sort by Add Time Descending</source>
        <translation>Fecha descendente</translation>
    </message>
    <message>
        <source>Sort by Star Time</source>
        <translation>Ordenar por favoritos</translation>
    </message>
    <message>
        <source>Sort by Star Time Descending</source>
        <translation>Favoritos descendente</translation>
    </message>
    <message>
        <source>Sort by Track Number</source>
        <translation>Ordenar por número de pista</translation>
    </message>
    <message>
        <source>Sort by Song Name</source>
        <translation>Ordenar por nombre</translation>
    </message>
    <message>
        <source>Sort by Song Name Descending</source>
        <translation>Nombre descendente</translation>
    </message>
    <message>
        <source>Sort by Album Name</source>
        <translation>Ordenar por álbum</translation>
    </message>
    <message>
        <source>Sort by Album Name Descending</source>
        <translation>Álbum descendente</translation>
    </message>
    <message>
        <source>Sort by Artist</source>
        <translation>Ordenar por artista</translation>
    </message>
    <message>
        <source>Sort by Artist Descending</source>
        <translation>Artista descendente</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Carpetas</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Lista de reproducción</translation>
    </message>
    <message>
        <source>%1 </source>
        <comment>count option: the count and its unit</comment>
        <translation>%1 canciones</translation>
    </message>
    <message>
        <source>Daily Recommended Quantity</source>
        <translation>Recomendaciones diarias</translation>
    </message>
    <message>
        <source>Tap to refresh</source>
        <translation>Toca para actualizar</translation>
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
        <source>Download All</source>
        <translation>Descargar todo</translation>
    </message>
    <message>
        <source>Sort Method</source>
        <translation>Orden</translation>
    </message>
    <message>
        <source>Adjust Recommendation Count</source>
        <translation>Ajustar cantidad</translation>
    </message>
    <message>
        <source>Edit Playlist</source>
        <translation>Editar lista</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Eliminar archivo</translation>
    </message>
    <message>
        <source>Successfully removed</source>
        <translation>Eliminado de favoritos con éxito</translation>
    </message>
    <message>
        <source>Added to favorites successfully</source>
        <translation>Agregado a favoritos</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>Error en operación</translation>
    </message>
    <message>
        <source>Added 0 songs to the download queue</source>
        <translation>0 canciones en cola</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>Canciones</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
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
        <source>Daily Recommended</source>
        <translation>Recomendaciones diarias</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Genres</source>
        <translation>Géneros</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Delete Playlist</source>
        <translation>Eliminar lista</translation>
    </message>
    <message>
        <source>Import Playlist</source>
        <translation>Importar lista</translation>
    </message>
    <message>
        <source>Export Playlist</source>
        <translation>Exportar lista</translation>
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
    <message>
        <source>year: </source>
        <translation>Año: </translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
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
    <name>SongPageSource</name>
    <message>
        <source>Total space occupied: %1</source>
        <translation>Espacio usado: %1</translation>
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
        <source>Are you sure you want to remove %1 from favorites?</source>
        <translation>¿Quitar %1 de favoritos?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message numerus="yes">
        <source> and %n more songs</source>
        <translation>
            <numerusform> y %n canción más</numerusform>
            <numerusform> y %n canciones más</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SpeedDialog</name>
    <message>
        <source>Speed</source>
        <translation>Velocidad</translation>
    </message>
    <message>
        <source>Current: </source>
        <translation>Actual: </translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>Previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>Love</source>
        <translation>Me gusta</translation>
    </message>
    <message>
        <source>Unlove</source>
        <translation>Ya no me gusta</translation>
    </message>
    <message>
        <source>Show window</source>
        <translation>Mostrar ventana</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
</context>
<context>
    <name>StopTimer</name>
    <message numerus="yes">
        <source>Remaining %n minutes</source>
        <translation>
            <numerusform>Queda %n minuto</numerusform>
            <numerusform>Quedan %n minutos</numerusform>
        </translation>
    </message>
    <message>
        <source>About to stop</source>
        <translation>A punto de detenerse</translation>
    </message>
</context>
<context>
    <name>StorageSettingsPage</name>
    <message>
        <source>Storage Management</source>
        <translation>Gestión de almacenamiento</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadatos</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Otros</translation>
    </message>
    <message>
        <source>Cache Path</source>
        <translation>Ruta de caché</translation>
    </message>
    <message>
        <source>Adjust</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>Restaurar predeterminado</translation>
    </message>
    <message>
        <source>Audio Files (Cache)</source>
        <translation>Archivos de audio (caché)</translation>
    </message>
    <message>
        <source>Does not include downloaded files, cleaning will make them unplayable locally</source>
        <translation>No incluye los archivos descargados; al limpiar, no podrán reproducirse localmente</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Metadata is temporary data generated during the use of the app, cleaning does not affect normal use of the app</source>
        <translation>Los metadatos son datos temporales generados al usar la aplicación; limpiarlos no afecta a su uso normal</translation>
    </message>
    <message>
        <source>Other Data</source>
        <translation>Otros datos</translation>
    </message>
    <message>
        <source>Other data includes offline files, resources, etc. required for system operation, this part of data cannot be cleaned</source>
        <translation>Otros datos incluyen archivos sin conexión, recursos, etc. necesarios para el funcionamiento; esta parte no se puede limpiar</translation>
    </message>
    <message>
        <source>Cleaning</source>
        <translation>Limpiando</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Cargando...</translation>
    </message>
    <message numerus="yes">
        <source>%n cached songs stayed in the old folder</source>
        <translation>
            <numerusform>%n canción en caché se quedó en la carpeta anterior</numerusform>
            <numerusform>%n canciones en caché se quedaron en la carpeta anterior</numerusform>
        </translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>Error en operación</translation>
    </message>
</context>
<context>
    <name>SuggestionList</name>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Add to Queue</source>
        <translation>Añadir a la cola</translation>
    </message>
    <message>
        <source>Similar Songs</source>
        <translation>Canciones similares</translation>
    </message>
    <message>
        <source>Hot Songs</source>
        <translation>Canciones populares</translation>
    </message>
</context>
<context>
    <name>SwipePlayButton</name>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
</context>
<context>
    <name>SwitchLyricsPage</name>
    <message>
        <source>Switch Lyrics</source>
        <translation>Cambiar letras</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Enter song name</source>
        <translation>Nombre de la canción</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Enter artist name</source>
        <translation>Nombre del artista</translation>
    </message>
    <message>
        <source>Switch Data Source</source>
        <translation>Cambiar fuente de datos</translation>
    </message>
    <message>
        <source>Disable Lyrics</source>
        <translation>Desactivar letras</translation>
    </message>
    <message>
        <source>No lyrics found</source>
        <translation>Letras no encontradas</translation>
    </message>
    <message>
        <source>Confirmation Failed</source>
        <translation>Error en letras</translation>
    </message>
</context>
<context>
    <name>ThemeSettingsPage</name>
    <message>
        <source>Theme</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Global</source>
        <translation>Global</translation>
    </message>
    <message>
        <source>Theme Type</source>
        <translation>Tipo de tema</translation>
    </message>
    <message>
        <source>Primary Color</source>
        <translation>Color principal</translation>
    </message>
    <message>
        <source>Custom Background</source>
        <translation>Fondo personalizado</translation>
    </message>
    <message>
        <source>Now Playing Page</source>
        <translation>Página de reproducción</translation>
    </message>
    <message>
        <source>Cover Style</source>
        <translation>Estilo de portada</translation>
    </message>
    <message>
        <source>Lyrics Style</source>
        <translation>Estilo de letras</translation>
    </message>
    <message>
        <source>Settings Page</source>
        <translation>Página de ajustes</translation>
    </message>
    <message>
        <source>Settings Item Icon</source>
        <translation>Icono de los elementos de ajustes</translation>
    </message>
    <message>
        <source>Battery Save Mode</source>
        <translation>Modo de ahorro de batería</translation>
    </message>
    <message>
        <source>In power saving mode, the looping animations of components such as covers will be disabled to reduce CPU usage.</source>
        <translation>En el modo de ahorro de energía se desactivan las animaciones en bucle de componentes como las portadas para reducir el uso de CPU.</translation>
    </message>
    <message>
        <source>Default Theme</source>
        <translation>Tema predeterminado</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>Tema claro</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>Tema oscuro</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Seguir al sistema</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Rosa</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Indigo</source>
        <translation>Índigo</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cian</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Verde azulado</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Lima</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Círculo</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Cuadrado</translation>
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
    <name>TvAlbumsGrid</name>
    <message>
        <source>Unknown Genre</source>
        <translation>Unknown Genre</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Álbum</translation>
    </message>
</context>
<context>
    <name>TvCoverTile</name>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
</context>
<context>
    <name>TvLibrariesTab</name>
    <message>
        <source>Songs</source>
        <translation>Toda la música</translation>
    </message>
    <message>
        <source>Root folder</source>
        <translation>Carpeta raíz</translation>
    </message>
</context>
<context>
    <name>TvLibraryList</name>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Using</source>
        <translation>En uso</translation>
    </message>
</context>
<context>
    <name>TvMainPage</name>
    <message>
        <source>Playing</source>
        <translation>Reproduciendo</translation>
    </message>
    <message>
        <source>Discover</source>
        <translation>Descubrir</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>Bibliotecas</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>Consejos</translation>
    </message>
    <message>
        <source>Do you want to stop playing and exit the application?</source>
        <translation>¿Detener reproducción y salir?</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Background Playback</source>
        <translation>Reproducción en segundo plano</translation>
    </message>
</context>
<context>
    <name>TvSearchTab</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Search History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>Artistas</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Álbumes</translation>
    </message>
    <message>
        <source>Songs</source>
        <translation>Canciones</translation>
    </message>
</context>
<context>
    <name>TvSongListPage</name>
    <message>
        <source>Play All</source>
        <translation>Reproducir todo</translation>
    </message>
    <message>
        <source>Shuffle Play</source>
        <translation>Aleatorio</translation>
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
    <name>UnorganizedSongsPage</name>
    <message>
        <source>Unorganized Songs Detection</source>
        <translation>Detección de canciones no organizadas</translation>
    </message>
    <message>
        <source>After moving the song on the server, remember to manually synchronize the application data~</source>
        <translation>Sincroniza después de mover canciones</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Latest version is %1</source>
        <translation>La última versión es %1</translation>
    </message>
    <message>
        <source>Update content:</source>
        <translation>Novedades:</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Actualizar ahora</translation>
    </message>
</context>
<context>
    <name>UrlViewerPage</name>
    <message>
        <source>URL Viewer</source>
        <translation>Visor de URL</translation>
    </message>
</context>
<context>
    <name>VolumeSettingsPage</name>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Fade In/Out</source>
        <translation>Fundido de entrada/salida</translation>
    </message>
    <message>
        <source>Replay Gain</source>
        <translation>Ganancia</translation>
    </message>
    <message>
        <source>Enabling replay gain can make the volume more balanced. Replay gain tags can be added through software like foobar2000.</source>
        <translation>Activar la ganancia de reproducción equilibra el volumen. Las etiquetas de ganancia se pueden añadir con programas como foobar2000.</translation>
    </message>
    <message>
        <source>Prefer Settings</source>
        <translation>Preferencia</translation>
    </message>
    <message>
        <source>Prefer Album Replay Gain</source>
        <translation>Preferir ganancia de álbum</translation>
    </message>
    <message>
        <source>Prefer Track Replay Gain</source>
        <translation>Preferir ganancia de pista</translation>
    </message>
    <message>
        <source>Album replay gain can better restore the emotions that the creator wants to express.
When software like foobar2000 scans for album replay gain, it analyzes by merging all tracks in the album into one audio file. Therefore, if the album data in your music library is incomplete, the analysis results may not be accurate.</source>
        <translation>La ganancia de álbum restituye mejor las emociones que el creador quiere transmitir.
Cuando programas como foobar2000 analizan la ganancia de álbum, unen todas las pistas del álbum en un solo archivo de audio. Por eso, si los datos del álbum en su biblioteca están incompletos, el análisis puede no ser exacto.</translation>
    </message>
    <message>
        <source>Preamplifier</source>
        <translation>Preamplificador</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Replay gain will increase the volume of quiet music and decrease the volume of pop music. You can fine-tune the volume through the preamplifier.</source>
        <translation>La ganancia sube el volumen de la música tranquila y baja el de la música pop. Puede ajustar el volumen con el preamplificador.</translation>
    </message>
</context>
</TS>
