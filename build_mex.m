function build_mex (output_folder)
%BUILD_MEX Build every tripack module with the host's mex command.
%   BUILD_MEX builds every compiled module that functions.txt lists as a
%   MEX file into the folder mex-build beside this file, each with its help
%   file, in MATLAB or in GNU Octave, and copies the plain functions it
%   lists (with their private folder) beside them. BUILD_MEX(FOLDER) builds
%   them into
%   FOLDER instead. Add the folder to the path to use the modules. A failed
%   build raises the error build_mex:failed; nothing fails quietly.
%
%   Example:
%       build_mex ();
%       addpath (fullfile (pwd, 'mex-build'));
%       v = tripack64 (eye (3));
%
%   See also MEX, TRIPACK32, TRIUNPACK32.

  root = fileparts (mfilename ('fullpath'));
  if (nargin < 1)
    output_folder = fullfile (root, 'mex-build');
  end
  if (~exist (output_folder, 'dir'))
    mkdir (output_folder);
  end

  if (exist ('OCTAVE_VERSION', 'builtin'))
    previous = getenv ('CXXFLAGS');
    setenv ('CXXFLAGS', [strtrim(mkoctfile ('-p', 'CXXFLAGS')) ' -std=c++17']);
    restore = onCleanup (@() setenv ('CXXFLAGS', previous));
  end
  includes = {['-I' fullfile(root, 'src')]};
  modules = fullfile (root, 'src', 'modules');
  [gateways, links, m_functions] = listed_functions (fullfile (root, 'functions.txt'));
  object_folder = tempname ();
  mkdir (object_folder);
  remove_objects = onCleanup (@() remove_folder (object_folder));
  kernels = compile_kernels (fullfile (root, 'src', 'kernels'), includes, object_folder);
  for k = 1:numel (gateways)
    source = fullfile (modules, [gateways{k} '.cpp']);
    libraries = host_libraries (gateways{k}, links{k});
    build_one (gateways{k}, source, includes, [kernels, libraries], output_folder);
    copyfile (fullfile (modules, [gateways{k} '.m']), output_folder);
  end
  for k = 1:numel (m_functions)
    copyfile (fullfile (modules, [m_functions{k} '.m']), output_folder);
  end
  if (exist (fullfile (modules, 'private'), 'dir'))
    copyfile (fullfile (modules, 'private'), fullfile (output_folder, 'private'));
  end
end

function [gateways, links, m_functions] = listed_functions (list_file)
  % One NAME KIND LINKS CATEGORY a line; lines that start with # are
  % comments. LINKS comes for each of the gateways.
  lines = strtrim (strsplit (fileread (list_file), sprintf ('\n')));
  lines = lines(~cellfun (@isempty, lines) & ~strncmp (lines, '#', 1));
  names = cell (size (lines));
  kinds = cell (size (lines));
  links = cell (size (lines));
  for k = 1:numel (lines)
    words = strsplit (lines{k});
    names{k} = words{1};
    kinds{k} = words{2};
    links{k} = words{3};
  end
  gateways = names(strcmp (kinds, 'gateway'));
  links = links(strcmp (kinds, 'gateway'));
  m_functions = names(strcmp (kinds, 'm'));
end

function flags = host_libraries (name, links)
  % What a module's LINKS asks for of its host: lapack, the LAPACK and BLAS
  % the host itself links (MATLAB's take 64-bit integers).
  switch links
    case '-'
      flags = {};
    case 'lapack'
      if (exist ('OCTAVE_VERSION', 'builtin'))
        host_flags = [mkoctfile('-p', 'LAPACK_LIBS') ' ' mkoctfile('-p', 'BLAS_LIBS')];
        flags = regexp (host_flags, '\S+', 'match');
      else
        flags = {'-DTRIPACK_FORTRAN_INT64=1', '-lmwlapack', '-lmwblas'};
      end
    otherwise
      error ('build_mex:failed', 'expected LINKS - or lapack for %s in functions.txt, got %s.', ...
             name, links);
  end
end

function objects = compile_kernels (folder, includes, object_folder)
  % Every .cpp file in the kernels' folder, compiled once into
  % OBJECT_FOLDER for every module to link.
  sources = dir (fullfile (folder, '*.cpp'));
  objects = cell (1, numel (sources));
  if (ispc () && ~exist ('OCTAVE_VERSION', 'builtin'))
    extension = '.obj';
  else
    extension = '.o';
  end
  for k = 1:numel (sources)
    source = fullfile (folder, sources(k).name);
    [~, stem] = fileparts (sources(k).name);
    objects{k} = fullfile (object_folder, [stem extension]);
    if (exist ('OCTAVE_VERSION', 'builtin'))
      arguments = {'-c', includes{:}, '-o', objects{k}, source};
    else
      arguments = {'-c', includes{:}, language_flag(), '-outdir', object_folder, source};
    end
    compile (sources(k).name, source, arguments);
  end
end

function build_one (name, source, includes, objects, output_folder)
  if (exist ('OCTAVE_VERSION', 'builtin'))
    output = fullfile (output_folder, [name '.' mexext()]);
    arguments = {includes{:}, '-o', output, source, objects{:}};
  else
    % MATLAB (untested here): the separate-complex API. MATLAB's LAPACK and
    % BLAS count in 64-bit integers.
    arguments = {'-R2017b', '-DTRIPACK_FORTRAN_INT64=1', includes{:}, language_flag(), ...
                 '-outdir', output_folder, '-output', name, source, objects{:}};
  end
  compile (name, source, arguments);
end

function flag = language_flag ()
  % C++17, for MATLAB's mex (untested here).
  if (ispc ())
    flag = 'COMPFLAGS=$COMPFLAGS /std:c++17';
  else
    flag = 'CXXFLAGS=$CXXFLAGS -std=c++17';
  end
end

function compile (name, source, arguments)
  % The host's mex with ARGUMENTS, which build NAME from SOURCE; a failure
  % raises build_mex:failed.
  if (exist ('OCTAVE_VERSION', 'builtin'))
    % Octave's mex returns a status when asked for one instead of raising.
    [~, status] = mkoctfile ('--mex', arguments{:});
    if (status ~= 0)
      error ('build_mex:failed', ...
             'expected %s to build from %s, but the compiler failed (status %d).', ...
             name, source, status);
    end
  else
    try
      mex (arguments{:});
    catch failure
      error ('build_mex:failed', 'expected %s to build from %s, but mex failed: %s', ...
             name, source, failure.message);
    end
  end
end

function remove_folder (folder)
  % The kernels' objects and their folder, once the modules are linked.
  files = dir (folder);
  files = files(~[files.isdir]);
  for k = 1:numel (files)
    delete (fullfile (folder, files(k).name));
  end
  rmdir (folder);
end
