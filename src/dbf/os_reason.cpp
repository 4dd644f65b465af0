#include "dbf/os_reason.h"

#include <cerrno>

namespace dbf {

std::string os_reason(int os_code) {
  switch (os_code) {
    case EACCES:
    case EPERM:
      return "el archivo es de sólo lectura o no tiene permiso para modificarlo. "
             "Quite la marca de sólo lectura o pida permiso de escritura al administrador del equipo";
    case EROFS: return "el disco es de sólo lectura. Copie los datos a un disco donde se pueda escribir";
    case ENOSPC:
    case EDQUOT: return "no queda espacio en el disco. Libere espacio y vuelva a intentarlo";
    case ENOENT: return "el archivo no existe. Revise el nombre y la carpeta";
    case ENOTDIR: return "una parte de la ruta no es una carpeta. Revise el nombre y la carpeta";
    case EISDIR: return "es una carpeta, no un archivo";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos. Cierre otras opciones o programas y vuelva a intentarlo";
    case EBUSY:
    case ETXTBSY: return "el archivo está en uso. Vuelva a intentarlo en un momento";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case EIO: return "el disco no pudo leerlo o escribirlo. Revise el disco o la conexión con el servidor";
    case 0: return "causa desconocida";
    default: return "el sistema lo rechazó (código " + std::to_string(os_code) + ")";
  }
}

}  // namespace dbf
